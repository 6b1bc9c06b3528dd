// Folder scan speed: a generated card of N recordings (empty files with the
// camera's names in nested folders), scanned as a drive source, against a bare
// walk of the same tree (readdir plus one stat per entry, which is what a
// directory listing gives on the camera's home system) measured in the same run.
#include "FileData.h"
#include "FolderScan.h"
#include "RecordingListModel.h"
#include "TextTables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vistrak;
using Clock = std::chrono::steady_clock;

namespace {

void Touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
}

// 60 % AVI/MOV files of the four kinds under DCIM/<folder>/, 40 % MP4 front/rear
// pairs under Normal|Event/Movie_Front|Movie_Rear/<folder>/ (RO_ for events);
// 200 recordings per folder.
void MakeCard(const std::string& root, int recordings)
{
    const char* prefixes[] = {"FILE", "EMER", "PARK", "MANU"};
    char name[96];
    for (int i = 0; i < recordings; ++i) {
        const int folder = i / 200;
        const int day = 1 + i / 8640 % 28, sec = i % 8640 * 10;
        const int h = sec / 3600, m = sec / 60 % 60, s = sec % 60;
        if (i % 5 < 3) {
            const std::string dir = root + "DCIM/" + std::to_string(100 + folder) + "/";
            std::filesystem::create_directories(dir);
            std::snprintf(name, sizeof name, "%s1905%02d-%02d%02d%02d.%s", prefixes[i % 4], day, h, m, s,
                          i % 2 ? "MOV" : "AVI");
            Touch(dir + name);
        } else {
            const bool event = i % 7 == 0;
            const std::string base = root + (event ? "Event/RO_" : "Normal/Movie_");
            const std::string sub = std::to_string(folder) + "/";
            std::filesystem::create_directories(base + "Front/" + sub);
            std::filesystem::create_directories(base + "Rear/" + sub);
            const int seq = i % 999 + 1;
            std::snprintf(name, sizeof name, "2019_05%02d_%02d%02d%02d_%03dA.MP4", day, h, m, s, seq);
            Touch(base + "Front/" + sub + name);
            std::snprintf(name, sizeof name, "2019_05%02d_%02d%02d%02d_%03dB.MP4", day, h, m, s, seq % 999 + 1);
            Touch(base + "Rear/" + sub + name);
        }
    }
}

std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A counter-named file: a file type box and a movie header with its creation time,
// the only part of such a file the scan reads.
void WriteHeaderOnly(const std::string& path, uint32_t created)
{
    std::string mvhd = std::string(1, '\0') + std::string(3, '\0') + Be32(created) + Be32(created) + Be32(1000) +
                       Be32(60000) + std::string(80, '\0');
    mvhd = Be32(static_cast<uint32_t>(8 + mvhd.size())) + "mvhd" + mvhd;
    const std::string bytes = Be32(16) + "ftypisom" + Be32(512) + Be32(static_cast<uint32_t>(8 + mvhd.size())) +
                              "moov" + mvhd;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

// Other cameras' names, 200 recordings per folder, in turn: type-letter pairs
// (front, rear) in Record/<n>/, REC_ pairs in cont_rec/<n>/, NO...F in Normal<n>/Front/
// with the rear in Normal<n>/Back/, counter names dated by their movie header.
void MakeOtherCard(const std::string& root, int recordings)
{
    char name[96];
    for (int i = 0; i < recordings; ++i) {
        const std::string sub = std::to_string(i / 200) + "/";
        const int day = 1 + i / 8640 % 28, sec = i % 8640 * 10;
        const int h = sec / 3600, m = sec / 60 % 60, s = sec % 60;
        std::string front, rear;
        switch (i % 4) {
        case 0:
            front = root + "Record/" + sub;
            std::snprintf(name, sizeof name, "201905%02d_%02d%02d%02d_N", day, h, m, s);
            rear = front + name + "R.mp4";
            front += std::string(name) + "F.mp4";
            break;
        case 1:
            front = root + "cont_rec/" + sub;
            std::snprintf(name, sizeof name, "REC_2019_05_%02d_%02d_%02d_%02d_", day, h, m, s);
            rear = front + name + "R.MP4";
            front += std::string(name) + "F.MP4";
            break;
        case 2:
            std::snprintf(name, sizeof name, "NO201905%02d-%02d%02d%02d-%06d", day, h, m, s, i);
            front = root + "Normal" + sub + "Front/" + name + "F.MP4";
            rear = root + "Normal" + sub + "Back/" + name + "B.MP4";
            break;
        default:
            front = root + "DCIM/" + std::to_string(100 + i / 200) + "GOPRO/";
            std::filesystem::create_directories(front);
            std::snprintf(name, sizeof name, "GX%02d%04d.MP4", i / 4 % 100, i / 400 % 10000);
            WriteHeaderOnly(front + name, 3640000000u + static_cast<uint32_t>(i));
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(front).parent_path());
        std::filesystem::create_directories(std::filesystem::path(rear).parent_path());
        Touch(front);
        Touch(rear);
    }
}

size_t BareWalk(int dirFd)
{
    size_t entries = 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) return 0;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ++entries;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub >= 0) entries += BareWalk(sub);
        }
    }
    ::closedir(dir);
    return entries;
}

// Median of several timed runs after one warm-up run. f returns what it built, so
// that tearing it down is not part of the time (the viewer keeps the catalogue).
template <typename F>
double MedianMs(F&& f, int runs = 7)
{
    std::vector<double> ms;
    f();
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        [[maybe_unused]] auto built = f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct TResult {
    double walkMs, scanMs, listMs;
    int records;
};

TResult Measure(int recordings, const TTextTables& texts, bool otherCameras = false)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString() + "/";
    if (otherCameras) MakeOtherCard(root, recordings);
    else MakeCard(root, recordings);
    TResult r{};
    r.walkMs = MedianMs([&] { return BareWalk(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); });
    r.scanMs = MedianMs([&] {
        auto cat = std::make_unique<TCatalogue>();
        TFolderScanner(*cat, texts).ScanFolderAllMasks(root);
        r.records = cat->Count();
        return cat;
    });
    r.listMs = MedianMs([&] {
        auto cat = std::make_unique<TCatalogue>();
        TFolderScanner(*cat, texts).ScanFolderAllMasks(root);
        std::vector<TListRow> rows;
        for (int i = 0; i < cat->Count(); ++i) rows.push_back(ListRowOf((*cat)[i]));
        auto list = std::make_unique<TRecordingListModel>();
        list->AppendRows(rows);
        return std::make_pair(std::move(cat), std::move(list));
    });
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TTextTables texts;
    texts.LoadTextTables();
    texts.gstrDefaultLang = "ENG";
    std::printf("%-8s %8s %10s %10s %12s %11s %13s\n", "card", "records", "walk ms", "scan ms", "scan+list ms",
                "scan/walk", "scan+list/walk");
    TResult results[2];
    const int sizes[2] = {20000, 40000};
    for (int i = 0; i < 2; ++i) {
        const TResult& r = results[i] = Measure(sizes[i], texts);
        std::printf("%-8d %8d %10.1f %10.1f %12.1f %11.2f %13.2f\n", sizes[i], r.records, r.walkMs, r.scanMs, r.listMs,
                    r.scanMs / r.walkMs, r.listMs / r.walkMs);
    }
    std::printf("growth 40k/20k: scan %.2f, scan+list %.2f, walk %.2f (linear: 2)\n",
                results[1].scanMs / results[0].scanMs, results[1].listMs / results[0].listMs,
                results[1].walkMs / results[0].walkMs);
    // A card of other cameras' names: pairs across folders, counter names read for their date.
    const TResult other = Measure(sizes[0], texts, true);
    std::printf("%-8s %8d %10.1f %10.1f %12.1f %11.2f %13.2f\n", "others", other.records, other.walkMs, other.scanMs,
                other.listMs, other.scanMs / other.walkMs, other.listMs / other.walkMs);
    return 0;
}
