#pragma once
// Hand-built telemetry payloads and files for the reader tests.
#include "FileData.h"
#include "TelemetryReaders.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vistrak::test {

using Bytes = std::string;

inline Bytes LE32(int32_t v)
{
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}
inline Bytes BE32(int32_t v)
{
    Bytes b = LE32(v);
    return Bytes(b.rbegin(), b.rend());
}
inline Bytes F64LE(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Bytes b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return b;
}
inline Bytes F32LE(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return LE32(static_cast<int32_t>(bits));
}
inline Bytes Hex(std::initializer_list<int> bytes)
{
    Bytes b;
    for (int v : bytes) b.push_back(static_cast<char>(v));
    return b;
}

// A 32-byte GPS record: lat/lon in ddmm.mmmm, then altitude, speed bytes, six
// time bytes and the four trailing bytes.
struct GpsRec {
    double lat = 3733.1234, lon = 12700.25;
    int32_t alt = 100;
    uint8_t speedLo = 0x3C, speedHi = 0x00;
    uint8_t time[6] = {0x13, 0x06, 0x0F, 0x0A, 0x1E, 0x2D};
    uint8_t tail[4] = {7, 1, 2, 3};
    Bytes Encode() const
    {
        Bytes b = F64LE(lat) + F64LE(lon) + LE32(alt);
        b.push_back(static_cast<char>(speedLo));
        b.push_back(static_cast<char>(speedHi));
        for (uint8_t t : time) b.push_back(static_cast<char>(t));
        for (uint8_t t : tail) b.push_back(static_cast<char>(t));
        return b;
    }
};

// One "freeGPS" record as the MP4 reader reads it (148 bytes from the tag). By
// default without the status and hemisphere letters, as older cameras write it;
// letters such as "ANE" or "VSW" are written at 68 when given.
struct Mp4Rec {
    int32_t hour = 10, minute = 30, second = 45, year = 2019, month = 6, day = 15;
    float lat = 3733.5f, lon = 12700.25f, speed = 42.0f;
    std::string letters;
    int32_t g[5][3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    Bytes Encode() const
    {
        Bytes b = "freeGPS ";
        b += Bytes(36, '\0');
        b += LE32(hour) + LE32(minute) + LE32(second) + LE32(year) + LE32(month) + LE32(day);
        b += (letters + std::string(4, '\0')).substr(0, 4);
        b += F32LE(lat) + F32LE(lon) + F32LE(speed) + F32LE(0);
        for (auto& s : g) b += LE32(s[0]) + LE32(s[1]) + LE32(s[2]);
        return b;  // 148 bytes
    }
};

// One compact "freeGPS" record from its tag (68 bytes; the box's size field
// stands in front of the tag): time at 12, letters at 36, latitude, longitude,
// speed in knots and course as floats, one G-sensor sample in 1/256 g.
struct Mp4CompactRec {
    int32_t hour = 10, minute = 30, second = 45, year = 19, month = 6, day = 15;
    std::string letters = "ANE";
    float lat = 4851.0f, lon = 221.0f, knots = 20.0f, course = 90.0f;
    int32_t g[3] = {64, -128, 256};
    Bytes Encode() const
    {
        Bytes b = "freeGPS ";
        b += LE32(0x4C);
        b += LE32(hour) + LE32(minute) + LE32(second) + LE32(year) + LE32(month) + LE32(day);
        b += (letters + std::string(4, '\0')).substr(0, 4);
        b += F32LE(lat) + F32LE(lon) + F32LE(knots) + F32LE(course);
        b += LE32(g[0]) + LE32(g[1]) + LE32(g[2]);
        return b;  // 68 bytes
    }
};

inline Bytes Filler(size_t n, char c = 'x') { return Bytes(n, c); }

// A scratch folder per test process, with exe-path layout (temp/ inside).
class TempDir {
public:
    TempDir()
    {
        m_path = std::filesystem::temp_directory_path() /
                 ("vistrak-telemetry-test-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
        std::filesystem::create_directories(m_path / "temp");
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string Path() const { return m_path.string() + "/"; }
    std::string Write(const std::string& name, const Bytes& content) const
    {
        const std::string p = Path() + name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static int& Counter()
    {
        static int c = 0;
        return c;
    }
    std::filesystem::path m_path;
};

inline int CountLines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t p = text.find(line + "\r\n"); p != std::string::npos; p = text.find(line + "\r\n", p + 1)) ++n;
    return n;
}

}  // namespace vistrak::test
