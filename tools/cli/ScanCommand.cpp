// vistrak-cli scan: lists a source as the viewer's recording list shows it.
#include "CliCommand.h"
#include "FileData.h"
#include "FolderScan.h"
#include "NameProfiles.h"
#include "PathBytes.h"
#include "RecordingListModel.h"
#include "TextTables.h"
#include "TypeFilter.h"

#include <cstdio>
#include <cstring>

namespace vistrak::cli {
namespace {

// One field of a row: a tab, a line break or a backslash in it (a file or folder
// name may hold any of them) is written as \t, \n, \r or \\, so every row is
// one line of tab-separated fields.
std::string Field(const QString& text)
{
    const std::string bytes = PathToBytes(text);  // a path's own bytes; any other text as UTF-8
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

int ScanUsage(const char* problem)
{
    std::fprintf(stderr, "vistrak-cli scan: %s\n", problem);
    std::fprintf(stderr, "usage: vistrak-cli scan (--drive|--file|--folder) PATH [--lang KOR|ENG|JAP] "
                         "[--filter ALL|FILE|EMER|MANU|PARK]\n");
    return 2;
}

int RunScan(const std::vector<std::string>& args)
{
    std::string kind, path, lang = "ENG", filter;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--drive" || a == "--file" || a == "--folder") {
            if (!hasValue) return ScanUsage("missing PATH");
            kind = a.substr(2);
            path = args[++i];
        } else if (a == "--lang" && hasValue) {
            lang = args[++i];
        } else if (a == "--filter" && hasValue) {
            filter = args[++i];
        } else {
            return ScanUsage(("unexpected argument: " + a).c_str());
        }
    }
    if (kind.empty()) return ScanUsage("missing source (--drive, --file or --folder) and PATH");
    if (!TTextTables::IsLanguageCode(QString::fromStdString(lang))) return ScanUsage("unknown language");
    if (!filter.empty() && !IsFilterCode(filter)) return ScanUsage("unknown filter");

    // A path that cannot be used says why: missing, a link loop, not a folder, a
    // FIFO or device where a file is expected. Nothing is opened before this check.
    const std::string problem = SourcePathProblem(path, kind != "file");
    if (!problem.empty()) {
        std::fprintf(stderr, "vistrak-cli scan: %s: %s\n", path.c_str(), problem.c_str());
        return 2;
    }

    TTextTables texts;
    texts.LoadTextTables();
    texts.gstrDefaultLang = QString::fromStdString(lang);
    TCatalogue catalogue;
    TFolderScanner scanner(catalogue, texts);
    TScanResult result;
    if (kind == "drive") result = scanner.ScanFolderAllMasks(path);
    else if (kind == "folder") result = scanner.ScanSourceFolder(path);
    else result = scanner.ScanSingleFile(path);
    if (!result.ok) {
        std::fprintf(stderr, "vistrak-cli scan: %s: cannot read: %s\n", path.c_str(), result.errorText.c_str());
        return 1;
    }

    std::vector<TListRow> rows;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (filter.empty() || IsListedUnderFilter(catalogue[i], filter)) rows.push_back(ListRowOf(catalogue[i]));
    TRecordingListModel list;
    list.AppendRows(rows);
    for (int r = 0; r < list.Count(); ++r) {
        const TListRow& row = list.RowAt(r);
        std::printf("%s\t%s\t%s\t%s\t%s\t%s", Field(row.FileName).c_str(), Field(row.sDateTime).c_str(),
                    Field(row.sFileSize).c_str(), Field(row.sType).c_str(), Field(row.Dir).c_str(),
                    Field(row.sRearFile).c_str());
        for (const auto& [channel, file] : row.extraChannels)
            std::printf("\t%s=%s", ChannelKey(channel), Field(file).c_str());
        std::printf("\n");
    }
    return 0;
}

CliCommand scanCommand{
    "scan", "scan (--drive|--file|--folder) PATH [--lang KOR|ENG|JAP] [--filter ALL|FILE|EMER|MANU|PARK]", &RunScan,
    "Lists a source as the viewer's recording list shows it.\n"
    "\n"
    "  --drive PATH    a card drive (its root folder)\n"
    "  --file PATH     one recording\n"
    "  --folder PATH   a folder of recordings\n"
    "  --lang CODE     language of the list's texts: KOR, ENG or JAP\n"
    "  --filter CODE   recordings shown: ALL, FILE, EMER, MANU or PARK\n"
    "\n"
    "One line a recording, oldest first, with six fields separated by tabs: name,\n"
    "date and time, size, type, front file, rear file (empty when none). A\n"
    "recording of more channels has one more field for each of its other channels,\n"
    "in this order: interior=FILE, left=FILE, right=FILE, left_pillar=FILE,\n"
    "right_pillar=FILE.\n"
    "In a field a backslash is written \\\\, a tab \\t, a line feed \\n and a\n"
    "carriage return \\r."};

}  // namespace
}  // namespace vistrak::cli
