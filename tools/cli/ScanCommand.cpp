// vistrak-cli scan: lists a source as the viewer's recording list shows it.
#include "CliCommand.h"
#include "FileData.h"
#include "FolderScan.h"
#include "RecordingListModel.h"
#include "TextTables.h"
#include "TypeFilter.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace vistrak::cli {
namespace {

int ScanUsage(const char* problem)
{
    std::fprintf(stderr, "vistrak-cli scan: %s\n", problem);
    std::fprintf(stderr,
                 "usage: vistrak-cli scan (--drive|--file|--folder) PATH [--lang KOR|ENG|JAP] "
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

    const QFileInfo info(QString::fromStdString(path));
    const bool exists = kind == "file" ? info.isFile() : info.isDir();
    if (!exists) {
        std::fprintf(stderr, "vistrak-cli scan: %s: no such %s\n", path.c_str(), kind == "file" ? "file" : "folder");
        return 2;
    }

    TTextTables texts;
    texts.LoadTextTables();
    texts.gstrDefaultLang = QString::fromStdString(lang);
    TCatalogue catalogue;
    TFolderScanner scanner(catalogue, texts);
    if (kind == "drive") {
        scanner.ScanFolderAllMasks(path);
    } else if (kind == "folder") {
        scanner.ScanSourceFolder(path);
    } else {
        const auto result = scanner.ScanSingleFile(path);
        if (!result.ok) {
            std::fprintf(stderr, "vistrak-cli scan: %s: %s\n", path.c_str(), result.errorText.c_str());
            return 1;
        }
    }

    std::vector<TListRow> rows;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (filter.empty() || IsListedUnderFilter(catalogue[i], filter)) rows.push_back(ListRowOf(catalogue[i]));
    TRecordingListModel list;
    list.AppendRows(rows);
    for (int r = 0; r < list.Count(); ++r) {
        const TListRow& row = list.RowAt(r);
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(row.FileName), qPrintable(row.sDateTime),
                    qPrintable(row.sFileSize), qPrintable(row.sType), qPrintable(row.Dir), qPrintable(row.sRearFile));
    }
    return 0;
}

CliCommand scanCommand{"scan",
                       "scan (--drive|--file|--folder) PATH [--lang KOR|ENG|JAP] [--filter ALL|FILE|EMER|MANU|PARK]",
                       &RunScan};

} // namespace
} // namespace vistrak::cli
