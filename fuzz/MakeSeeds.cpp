// Writes the seed corpora of the fuzz targets: small synthetic recordings of
// each container, crafted inputs (packed tags, odd size fields, tags at the end),
// and search inputs.
#include "DriveSimulation.h"
#include "IsoTrackWriter.h"
#include "LayoutTelemetry.h"
#include "SyntheticRecording.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
Bytes BE32(uint32_t v)
{
    const Bytes b = LE32(v);
    return Bytes(b.rbegin(), b.rend());
}
Bytes F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return LE32(bits);
}

// One 148-byte MP4 record from its tag; lat in ddmm.mmmm.
Bytes Mp4Record(float lat, float lon)
{
    Bytes b = "freeGPS ";
    b += Bytes(36, '\0');
    for (uint32_t v : {10u, 30u, 45u, 2019u, 6u, 15u}) b += LE32(v);
    b += Bytes("ANE\0", 4) + F32(lat) + F32(lon) + F32(42.0f) + F32(0);
    for (uint32_t k = 0; k < 15; ++k) b += LE32(k);
    return b;
}

// One compact MP4 record from its tag (68 bytes): time at 12, letters at 36,
// position, speed in knots and course as floats, one G-sensor sample.
Bytes Mp4CompactRecord(const char* letters, float lat, float lon)
{
    Bytes b = "freeGPS " + LE32(0x4C);
    for (uint32_t v : {10u, 30u, 45u, 19u, 6u, 15u}) b += LE32(v);
    b += Bytes(letters, 3) + Bytes(1, '\0') + F32(lat) + F32(lon) + F32(20.0f) + F32(90.0f);
    for (uint32_t v : {64u, 0xFFFFFF80u, 256u}) b += LE32(v);
    return b;
}

Bytes Repeat(const Bytes& unit, size_t total)
{
    Bytes out;
    while (out.size() + unit.size() <= total) out += unit;
    return out;
}

// Crafted inputs: files packed with tags (each tag restarting a search used to
// cost a fresh block), size fields at and around every limit, tags at the very end.
void WriteCrafted(const std::filesystem::path& dir)
{
    constexpr size_t kMax = 60000;  // within the fuzzers' -max_len
    const uint32_t sizes[] = {0, 7, 8, 9, 9607, 9608, 9609, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    const Bytes gpsRecord = Bytes(8, '\x10') + Bytes(8, '\x20') + LE32(100) +
                            Bytes("\x3c\x00\x13\x06\x0f\x0a\x1e\x2d", 8) + Bytes("\x07\x01\x02\x03", 4);
    auto write = [&](const char* sub, const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / sub / name, std::ios::binary) << bytes;
    };

    // MP4: packed whole records, back-to-back tags, records that do not decode, tags at the end.
    write("mp4", "packed-records", Repeat(Mp4Record(3733.5f, 12700.25f), kMax));
    write("mp4", "packed-tags", Repeat("freeGPS", kMax));
    write("mp4", "packed-undecodable", Repeat(Mp4Record(3e38f, 3e38f), kMax));
    write("mp4", "tag-at-end", Bytes(1000, 'x') + "freeGPS");
    write("mp4", "block-cut-at-end", Bytes(1000, 'x') + Mp4Record(3733.5f, 12700.25f).substr(0, 140));

    // The long record with letters, compact records (whole, packed, damaged, cut)
    // and the two mixed.
    Bytes lettered = Mp4Record(4851.0f, 221.0f);
    lettered.replace(68, 3, "VSW");
    write("mp4", "lettered-records", Bytes(64, 'x') + lettered + Bytes(64, 'x') + Mp4Record(3354.0f, 15112.0f));
    const Bytes compact = BE32(0x200) + Mp4CompactRecord("ANE", 4851.0f, 221.0f) + Bytes(0x200 - 72, '\0');
    write("mp4", "compact-records",
          Bytes(100, 'x') + compact + compact + BE32(0x200) + Mp4CompactRecord("VSW", 3354.0f, 15112.0f));
    write("mp4", "packed-compact", Repeat(BE32(72) + Mp4CompactRecord("ASE", 3354.0f, 15112.0f), kMax));
    write("mp4", "compact-undecodable",
          Bytes(64, 'x') + BE32(72) + Mp4CompactRecord("ANE", 3e38f, std::nanf("")) + BE32(72) +
              Mp4CompactRecord("ANW", 4042.5f, 7400.5f));
    write("mp4", "compact-cut-at-end",
          Bytes(1000, 'x') + BE32(72) + Mp4CompactRecord("ANE", 4851.0f, 221.0f).substr(0, 60));
    write("mp4", "mixed-layouts", Bytes(64, 'x') + Mp4Record(3733.5f, 12700.25f) + compact + lettered + compact);

    // MOV: box sizes in front of the type, big-endian; packed boxes; tags at the end.
    for (uint32_t size : sizes) {
        write("mov", "gps0-size-" + std::to_string(size),
              Bytes(64, 'x') + BE32(size) + "gps0" + Repeat(gpsRecord, 320) + BE32(20) + "gsen" + Bytes(16, '\x10'));
        write("mov", "gsen-size-" + std::to_string(size), Bytes(64, 'x') + BE32(size) + "gsen" + Bytes(300, '\x05'));
    }
    write("mov", "packed-gps0", Repeat(BE32(40) + "gps0" + gpsRecord, kMax));
    write("mov", "packed-tags", Repeat("gpsagps0gseagsen", kMax));
    write("mov", "tags-at-end", Bytes(1000, 'x') + "gpsa" + BE32(40) + "gps0" + "gsea" + BE32(20) + "gsen");

    // AVI: the same with "RIFF" in front and little-endian sizes after the code.
    for (uint32_t size : sizes) {
        write("avi", "gps0-size-" + std::to_string(size),
              "RIFF" + Bytes(60, 'x') + "gps0" + LE32(size) + Repeat(gpsRecord, 320) + "gsen" + LE32(12) +
                  Bytes(12, '\x10'));
        write("avi", "gsen-size-" + std::to_string(size),
              "RIFF" + Bytes(60, 'x') + "gsen" + LE32(size) + Bytes(300, '\x05'));
    }
    write("avi", "packed-gps0", "RIFF" + Repeat("gps0" + LE32(32) + gpsRecord, kMax));
    write("avi", "packed-tags", "RIFF" + Repeat("gpsagps0gseagsen", kMax));
    write("avi", "tags-at-end", "RIFF" + Bytes(1000, 'x') + "gpsagps0" + LE32(32) + "gseagsen");
}

// A small MP4 outline (header, empty media data, movie box) for the layout writers.
Bytes MinimalMovie()
{
    Bytes mvhd(12, '\0');
    mvhd += BE32(1000) + BE32(0) + BE32(0x00010000) + Bytes("\x01\x00", 2) + Bytes(10 + 36 + 24, '\0') + BE32(1);
    return vistrak::cardgen::IsoBox("ftyp", "isom") + vistrak::cardgen::IsoBox("mdat", Bytes(64, 'v')) +
           vistrak::cardgen::IsoBox("moov", vistrak::cardgen::IsoBox("mvhd", mvhd));
}

// Seeds of the box and track layouts: a short drive in each, and crafted box
// structures (sizes beyond the parent, 64-bit sizes, deep nesting, sample tables
// that claim more than they hold).
bool WriteIsoSeeds(const std::filesystem::path& dir)
{
    namespace cg = vistrak::cardgen;
    std::filesystem::create_directories(dir);
    const cg::TDriveSimulation drive(30, 5);
    for (const std::string& layout : cg::TelemetryLayoutNames()) {
        const std::filesystem::path path = dir / layout;
        std::ofstream(path, std::ios::binary) << MinimalMovie();
        cg::TLayoutWrite w;
        w.strLayout = layout;
        w.dDriveStart = 3;
        w.iSeconds = 3;
        w.clock = 1717322100;
        w.bWest = true;
        std::string error;
        if (!cg::AddLayoutTelemetry(path.string(), drive, w, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    const Bytes uuid = Bytes("\x9b\x63\x0f\x8d\x63\x74\x40\xec\x82\x04\xbc\x5f\xf5\x09\x17\x28", 16) + Bytes(17, '\0');
    auto write = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    write("uuid-size-beyond", BE32(0x7fffffff) + "uuid" + uuid + Bytes(40, '\x80'));
    write("uuid-64bit", BE32(1) + "uuid" + BE32(0) + BE32(16 + 33 + 40) + uuid + Bytes(40, '\x11'));
    Bytes nested = BE32(8) + "GPS ";
    for (int i = 0; i < 12; ++i) nested = BE32(static_cast<uint32_t>(nested.size() + 8)) + "moov" + nested;
    write("deep-moov", nested);
    write("packed-free", Repeat(BE32(16) + "free" + BE32(8) + "gps ", 60000));
    write("free-nmea-brackets", BE32(8 + 8 + 20000) + "free" + BE32(8 + 20000) + "gps " + Repeat("]$", 20000));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    int n = 0;
    for (const char* container : {"MOV", "AVI", "MP4"}) {
        std::string lower = container;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::create_directories(dir / lower);
        for (int seconds : {1, 3, 6}) {
            vistrak::cardgen::TSyntheticSpec params;
            params.strContainer = container;
            params.iMediaBytes = 2048;
            params.iSeconds = seconds;
            params.iSeed = static_cast<uint64_t>(++n);
            // MP4: the camera's records, then the other cameras' layouts.
            const std::vector<std::string> layouts = lower == "mp4" ? std::vector<std::string>{"", "mp4-freegps",
                                                                                               "mp4-freegps-compact"}
                                                                    : std::vector<std::string>{""};
            for (const std::string& layout : layouts) {
                params.strMp4Layout = layout;
                std::string error;
                const std::string name = std::to_string(seconds) + "s" + (layout.empty() ? "" : "-" + layout) + "." +
                                         lower;
                if (!vistrak::cardgen::WriteSyntheticRecording((dir / lower / name).string(), params, &error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
            }
        }
    }
    WriteCrafted(dir);
    if (!WriteIsoSeeds(dir / "iso")) return 1;
    fs::create_directories(dir / "search");
    const std::string searches[] = {
        std::string("\x04\x00\x00\x00\x02gps0", 9) + std::string(200, 'x') + "gps0",
        std::string("\x07\xff\xff\x00\x01freeGPS", 12) + std::string(100, 'f') + "freeGPS",
        std::string("\x84\x05\x00\x10\x00GSEN", 9) + "..gsen..",
    };
    int k = 0;
    for (const std::string& s : searches)
        std::ofstream(dir / "search" / ("s" + std::to_string(++k)), std::ios::binary) << s;
    return 0;
}
