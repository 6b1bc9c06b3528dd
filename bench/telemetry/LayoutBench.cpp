// Reader throughput per telemetry layout over one large generated recording
// from the page cache, against the plain read floor: reading the same file's
// bytes in 1 MiB blocks and nothing else. Times are the process's CPU time (user
// and system: the copies from the page cache are system time), best of five, so
// that the waits of a machine shared with other work do not count.
//
//   bench_telemetry_layouts list                 the layouts, one a line
//   bench_telemetry_layouts FILE LAYOUT MIB      writes FILE, prints one result line
//
// Output: "layout MiB floor_GBps reader_GBps reader/floor"
//
// Each layout is a row of kLayouts: its name, the name the reader gives it, and
// how to write a recording of about MIB mebibytes that holds `fixes` positions.
#include "IsoTrackWriter.h"
#include "LayoutTelemetry.h"
#include "SyntheticRecording.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TWriter = std::function<bool(const std::string& path, uint64_t mib, int fixes, std::string* error)>;

struct TLayoutRow {
    const char* name;
    const char* readsAs;  // rec.sLayout after the reading
    TWriter write;
};

// An MP4 with one record atom a second spread through random media data.
TWriter FreeGpsWriter(const char* layout)
{
    return [layout](const std::string& path, uint64_t mib, int fixes, std::string* error) {
        vistrak::cardgen::TSyntheticSpec params;
        params.strContainer = "MP4";
        params.strMp4Layout = layout;
        params.iMediaBytes = mib << 20;
        params.iSeconds = fixes;
        return vistrak::cardgen::WriteSyntheticRecording(path, params, error);
    };
}

// A media data box of pseudo-random bytes and the movie box, then the layout's
// telemetry added by the card maker's writer.
bool WriteMovie(const std::string& path, uint64_t mediaBytes, int seconds)
{
    namespace cg = vistrak::cardgen;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string head = cg::IsoBox("ftyp", "isom");
    cg::PutBE32u(head, static_cast<uint32_t>(8 + mediaBytes));
    head += "mdat";
    out << head;
    std::vector<uint64_t> block(1 << 17);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint64_t done = 0; done < mediaBytes;) {
        for (uint64_t& v : block) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            v = x;
        }
        const uint64_t n = std::min<uint64_t>(mediaBytes - done, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    std::string mvhd(12, '\0');
    cg::PutBE32u(mvhd, 1000);
    cg::PutBE32u(mvhd, static_cast<uint32_t>(seconds) * 1000);
    cg::PutBE32u(mvhd, 0x00010000);
    cg::PutBE16(mvhd, 0x0100);
    mvhd += std::string(10 + 36 + 24, '\0');
    cg::PutBE32u(mvhd, 1);
    out << cg::IsoBox("moov", cg::IsoBox("mvhd", mvhd));
    return out.good();
}

TWriter BoxWriter(const char* layout)
{
    return [layout](const std::string& path, uint64_t mib, int fixes, std::string* error) {
        if (!WriteMovie(path, mib << 20, fixes)) {
            *error = "cannot write " + path;
            return false;
        }
        const vistrak::cardgen::TDriveSimulation drive(fixes + 2, fixes / 2.0);
        vistrak::cardgen::TLayoutWrite w;
        w.strLayout = layout;
        w.iSeconds = fixes;
        w.clock = 1717322100;
        return vistrak::cardgen::AddLayoutTelemetry(path, drive, w, error);
    };
}

const TLayoutRow kLayouts[] = {
    {vistrak::kLayoutFreeGps, vistrak::kLayoutFreeGps, FreeGpsWriter(vistrak::kLayoutFreeGps)},
    {vistrak::kLayoutFreeGpsCompact, vistrak::kLayoutFreeGpsCompact, FreeGpsWriter(vistrak::kLayoutFreeGpsCompact)},
    {vistrak::kLayoutFreeNmea, vistrak::kLayoutFreeNmea, BoxWriter(vistrak::kLayoutFreeNmea)},
    {vistrak::kLayoutUuidGps, vistrak::kLayoutUuidGps, BoxWriter(vistrak::kLayoutUuidGps)},
    {vistrak::kLayoutGpsBox, vistrak::kLayoutGpsBox, BoxWriter(vistrak::kLayoutGpsBox)},
    {vistrak::kLayoutGpmf, vistrak::kLayoutGpmf, BoxWriter(vistrak::kLayoutGpmf)},
    {"iso-gpmd-track-gps9", vistrak::kLayoutGpmf, BoxWriter("iso-gpmd-track-gps9")},
    {vistrak::kLayoutTextNmea, vistrak::kLayoutTextNmea, BoxWriter(vistrak::kLayoutTextNmea)},
};

double CpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Reads the file's bytes in 1 MiB blocks; returns how many it read.
uint64_t PlainRead(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    std::vector<char> buf(1 << 20);
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        total += static_cast<uint64_t>(n);
    }
    ::close(fd);
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "list") {
        for (const TLayoutRow& row : kLayouts) std::printf("%s\n", row.name);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_telemetry_layouts list | FILE LAYOUT MIB\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string layout = argv[2];
    const uint64_t mib = std::stoull(argv[3]);
    const auto row = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                  [&](const TLayoutRow& r) { return layout == r.name; });
    if (row == std::end(kLayouts)) {
        std::fprintf(stderr, "unknown layout %s\n", layout.c_str());
        return 2;
    }
    // About 16 Mbit/s of video, at most 300 fixes (a five-minute recording).
    const int fixes = static_cast<int>(std::clamp<uint64_t>(mib / 2, 1, 300));
    std::string error;
    if (!row->write(path, mib, fixes, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double bytes = static_cast<double>(PlainRead(path));  // also into the page cache

    double floorBest = 1e9, readerBest = 1e9;
    for (int run = 0; run < 5; ++run) {
        double t0 = CpuNow();
        if (PlainRead(path) == 0) return 1;
        floorBest = std::min(floorBest, CpuNow() - t0);

        vistrak::TFileData rec;
        vistrak::TReaderEnv env;
        t0 = CpuNow();
        vistrak::ReadTelemetryByExtension(path, rec, env);
        readerBest = std::min(readerBest, CpuNow() - t0);
        if (rec.sLayout != row->readsAs || rec.arrGPSDATA.size() != static_cast<size_t>(fixes)) {
            std::fprintf(stderr, "%s: read %zu fixes as %s, expected %d as %s\n", path.c_str(), rec.arrGPSDATA.size(),
                         rec.sLayout.c_str(), fixes, row->readsAs);
            return 1;
        }
    }
    std::printf("%s %llu %.2f %.2f %.2f\n", layout.c_str(), static_cast<unsigned long long>(mib),
                bytes / floorBest / 1e9, bytes / readerBest / 1e9, floorBest / readerBest);
    return 0;
}
