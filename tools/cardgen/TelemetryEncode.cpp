/*
 * Turns simulated drive states into the byte layouts of the camera's telemetry. GpsRecords and
 * GSensorSamples step through the drive and join fixed-size records, while EncodeFreeGpsAtom packs
 * one fix and its samples into a single padded atom. Numbers are stored low byte first, except the
 * atom's leading size, which is big-endian like other MP4 box sizes. The functions keep no state,
 * so the result depends only on the drive and the times passed in.
 */
#include "TelemetryEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace vistrak::cardgen {

namespace {

// Shifting instead of copying memory gives the same byte order on any host. Callers pass negative
// numbers through a 32-bit cast first, so -5 is stored as FB FF FF FF.
void PutLE(std::string& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutF64(std::string& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLE(b, bits, 8);
}
void PutF32(std::string& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLE(b, bits, 4);
}
void PutBE32(std::string& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::tm Utc(TClock clock)
{
    const std::time_t t = static_cast<std::time_t>(clock);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Limits the value before narrowing, since a strong jolt would otherwise wrap to the opposite
// sign: 10 G is 160 counts and is stored as 127. The long limits match the type std::lround
// returns, which std::clamp needs.
int8_t Counts8(double g) { return static_cast<int8_t>(std::clamp(std::lround(g * kMovAviCountsPerG), -128L, 127L)); }

}  // namespace

double DegreesToDegMin(double degrees)
{
    // Splits the magnitude and puts the sign back at the end, because floor would take -11.25 to
    // -12. So 48.5 gives 4830 and -11.25 gives -1115.
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    const double v = whole * 100.0 + (a - whole) * 60.0;
    return degrees < 0 ? -v : v;
}

// The fields add up to 8 + 8 + 4 + 2 + 6 + 4 = 32 bytes, and GpsRecords joins records without
// separators, so a changed field width shifts all that follows.
std::string EncodeGpsRecord(const TDriveState& st, TClock clock)
{
    std::string b;
    PutF64(b, DegreesToDegMin(st.dLat));
    PutF64(b, DegreesToDegMin(st.dLon));
    PutLE(b, static_cast<uint32_t>(static_cast<int32_t>(std::lround(st.dAltitude))), 4);
    PutLE(b, static_cast<uint16_t>(std::lround(st.dSpeedKmh)), 2);
    const std::tm tm = Utc(clock);
    b.push_back(static_cast<char>(tm.tm_year + 1900 - 2000));
    b.push_back(static_cast<char>(tm.tm_mon + 1));
    b.push_back(static_cast<char>(tm.tm_mday));
    b.push_back(static_cast<char>(tm.tm_hour));
    b.push_back(static_cast<char>(tm.tm_min));
    b.push_back(static_cast<char>(tm.tm_sec));
    // The half value is cut, not rounded, and fits a byte: 270 degrees is stored as 135 and 359 as
    // 179.
    b.push_back(static_cast<char>(static_cast<int>(st.dHeadingDeg / 2) & 0xFF));  // direction in 2-degree steps
    b.push_back(1);                                                               // valid fix
    b.push_back(1);                                                               // version
    b.push_back(0);
    return b;
}

std::string GpsRecords(const TDriveSimulation& sim, double t0, int seconds, TClock clock0)
{
    std::string b;
    for (int k = 0; k < seconds; ++k) b += EncodeGpsRecord(sim.At(t0 + k), clock0 + k);
    return b;
}

std::string GSensorSamples(const TDriveSimulation& sim, double t0, int seconds)
{
    std::string b;
    const int n = seconds * kMovAviSamplesPerSecond;
    for (int k = 0; k < n; ++k) {
        // The time is computed from k each time rather than summed up, so rounding errors do not
        // build up over a long drive.
        const TDriveState& st = sim.At(t0 + static_cast<double>(k) / kMovAviSamplesPerSecond);
        b.push_back(static_cast<char>(Counts8(st.dAccLatG)));
        b.push_back(static_cast<char>(Counts8(st.dAccLongG)));
        b.push_back(static_cast<char>(Counts8(st.dAccUpG)));
    }
    return b;
}

// The filled part is 152 bytes: 48 up to the time, 24 for the time, 4 for status and hemispheres,
// 16 for the four floats and 60 for the samples.
std::string EncodeFreeGpsAtom(const TDriveSimulation& sim, double t, TClock clock)
{
    const TDriveState& st = sim.At(t);
    std::string b;
    PutBE32(b, kFreeGpsAtomSize);
    b += "freeGPS ";
    b += std::string(36, '\0');  // up to the time fields, 44 bytes from the tag
    const std::tm tm = Utc(clock);
    PutLE(b, static_cast<uint32_t>(tm.tm_hour), 4);
    PutLE(b, static_cast<uint32_t>(tm.tm_min), 4);
    PutLE(b, static_cast<uint32_t>(tm.tm_sec), 4);
    PutLE(b, static_cast<uint32_t>(tm.tm_year + 1900), 4);
    PutLE(b, static_cast<uint32_t>(tm.tm_mon + 1), 4);
    PutLE(b, static_cast<uint32_t>(tm.tm_mday), 4);
    b.push_back('A');  // fix status
    b.push_back(st.dLat < 0 ? 'S' : 'N');
    b.push_back(st.dLon < 0 ? 'W' : 'E');
    b.push_back('\0');
    // Magnitudes with the hemisphere letters; the speed in whole units.
    PutF32(b, static_cast<float>(DegreesToDegMin(std::fabs(st.dLat))));
    PutF32(b, static_cast<float>(DegreesToDegMin(std::fabs(st.dLon))));
    PutF32(b, static_cast<float>(std::lround(st.dSpeedKmh)));
    PutF32(b, static_cast<float>(st.dHeadingDeg));
    // Samples lie 0.2 seconds apart, from t to t + 0.8, so the atom of the next second continues
    // without a gap or an overlap.
    for (int k = 0; k < kMp4SamplesPerRecord; ++k) {
        const TDriveState& s = sim.At(t + static_cast<double>(k) / kMp4SamplesPerRecord);
        PutLE(b, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s.dAccLatG * kMp4CountsPerG))), 4);
        PutLE(b, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s.dAccLongG * kMp4CountsPerG))), 4);
        PutLE(b, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s.dAccUpG * kMp4CountsPerG))), 4);
    }
    // Pads with zeros to the size already stated in the first four bytes.
    b.resize(kFreeGpsAtomSize, '\0');
    return b;
}

}  // namespace vistrak::cardgen
