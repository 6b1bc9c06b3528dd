// Reader throughput over one large generated recording from the page cache,
// against the floor: reading the same file in 1 MiB blocks and running memchr
// over each block for the first letter of the tags the reader looks for.
//
//   bench_telemetry FILE AVI|MOV|MP4 MIB   writes FILE, prints one result line
//
// Output: "container MiB floor_GBps reader_GBps reader/floor"
#include "SyntheticRecording.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the file in 1 MiB blocks; counts the bytes equal to c with memchr.
size_t Floor(const std::string& path, char c)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    std::vector<char> buf(1 << 20);
    size_t hits = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        const char* p = buf.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p))))) {
            ++hits;
            ++p;
        }
    }
    ::close(fd);
    return hits;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_telemetry FILE AVI|MOV|MP4 MIB\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string container = argv[2];
    const uint64_t mib = std::stoull(argv[3]);

    vistrak::cardgen::TSyntheticSpec params;
    params.strContainer = container;
    params.iMediaBytes = mib << 20;
    // About 16 Mbit/s of video, at most the 300 seconds that a MOV's GPS box holds.
    params.iSeconds = static_cast<int>(std::clamp<uint64_t>(mib / 2, 1, 300));
    std::string error;
    if (!vistrak::cardgen::WriteSyntheticRecording(path, params, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double bytes = static_cast<double>(params.iMediaBytes);
    Floor(path, 'g');  // into the page cache

    double floorBest = 1e9, readerBest = 1e9;
    size_t sink = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        sink += Floor(path, container == "MP4" ? 'f' : 'g');
        floorBest = std::min(floorBest, Seconds(t0));

        vistrak::TFileData rec;
        vistrak::TReaderEnv env;
        t0 = std::chrono::steady_clock::now();
        vistrak::ReadTelemetryByExtension(path, rec, env);
        readerBest = std::min(readerBest, Seconds(t0));
        if (rec.arrGPSDATA.size() != static_cast<size_t>(params.iSeconds)) {
            std::fprintf(stderr, "%s: read %zu fixes, expected %d\n", container.c_str(), rec.arrGPSDATA.size(),
                         params.iSeconds);
            return 1;
        }
    }
    std::printf("%s %llu %.2f %.2f %.2f\n", container.c_str(), static_cast<unsigned long long>(mib),
                bytes / floorBest / 1e9, bytes / readerBest / 1e9, floorBest / readerBest);
    return sink == 0 ? 1 : 0;
}
