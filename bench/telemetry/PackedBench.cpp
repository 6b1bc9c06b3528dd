// Reader cost over a file packed with tags against a normal recording of the
// same size, both from the page cache. A crafted card may hold such a file; its
// reading must cost about what reading a recording costs (goal: at most 3x).
//
//   bench_telemetry_packed DIR MIB   writes its files to DIR, prints one line per case
//
// Output: "case MiB normal_ms packed_ms packed/normal"
#include "SyntheticRecording.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

Bytes LE32(uint32_t v)
{
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

Bytes F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return LE32(bits);
}

// One whole 148-byte MP4 record from its tag, with a position.
Bytes Mp4Record()
{
    Bytes b = "freeGPS ";
    b += Bytes(36, '\0');
    for (uint32_t v : {10u, 30u, 45u, 2019u, 6u, 15u}) b += LE32(v);
    b += Bytes("ANE\0", 4) + F32(3733.5f) + F32(12700.25f) + F32(42.0f) + F32(0);
    for (uint32_t k = 0; k < 15; ++k) b += LE32(k);
    return b;
}

bool WriteRepeated(const std::string& path, const Bytes& head, const Bytes& unit, uint64_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    Bytes chunk;
    while (chunk.size() < (1u << 20)) chunk += unit;
    out << head;
    uint64_t done = head.size();
    while (done < bytes) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), bytes - done);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        done += n;
    }
    return static_cast<bool>(out);
}

// Best of five reads, in milliseconds.
double ReadMs(const std::string& path)
{
    double best = 1e99;
    for (int run = 0; run < 5; ++run) {
        vistrak::TFileData rec;
        vistrak::TReaderEnv env;
        const auto t0 = std::chrono::steady_clock::now();
        vistrak::ReadTelemetryByExtension(path, rec, env);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_telemetry_packed DIR MIB\n");
        return 2;
    }
    const std::string dir = argv[1];
    const uint64_t mib = std::stoull(argv[2]);
    const uint64_t bytes = mib << 20;

    struct Case {
        const char* name;
        const char* container;
        Bytes head, unit;
    };
    // MP4: whole records back to back, and the bare tag back to back (its records
    // overlap and mostly do not decode). MOV/AVI: four-byte units that each begin
    // and end like a telemetry tag without being one, so every search runs to the
    // end and meets a candidate every four bytes.
    const Case cases[] = {
        {"MP4-records", "MP4", "", Mp4Record()},
        {"MP4-tags", "MP4", "", "freeGPS"},
        {"MOV-tags", "MOV", "", "gsan"},
        {"AVI-tags", "AVI", "RIFF", "gsan"},
    };
    for (const Case& c : cases) {
        const std::string ext = c.container;
        const std::string normal = dir + "/normal." + ext, packed = dir + "/packed." + ext;
        vistrak::cardgen::TSyntheticSpec params;
        params.strContainer = c.container;
        params.iMediaBytes = bytes;
        params.iSeconds = static_cast<int>(std::clamp<uint64_t>(mib / 2, 1, 300));
        std::string error;
        if (!vistrak::cardgen::WriteSyntheticRecording(normal, params, &error) ||
            !WriteRepeated(packed, c.head, c.unit, bytes)) {
            std::fprintf(stderr, "cannot write the files: %s\n", error.c_str());
            return 1;
        }
        ReadMs(normal);  // both into the page cache
        ReadMs(packed);
        const double normalMs = ReadMs(normal), packedMs = ReadMs(packed);
        std::printf("%s %llu %.2f %.2f %.2f\n", c.name, static_cast<unsigned long long>(mib), normalMs, packedMs,
                    packedMs / normalMs);
        std::remove(normal.c_str());
        std::remove(packed.c_str());
    }
    return 0;
}
