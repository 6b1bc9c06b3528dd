/*
 * Builds one fixed-size GPS record as a byte string from the simulated drive. A layout name is
 * first turned into an enum value, which then selects one of two encoders. Both append their
 * fields strictly in order, so a field's offset is the sum of what was appended before it, and
 * inserting or resizing one shifts everything after it. The leading atom size is big-endian; the
 * numbers after it are little-endian.
 */
#include "FreeGpsEncode.h"

#include "TelemetryReaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace vistrak::cardgen {

namespace {

void PutLE32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutBE32(std::string& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Copies the bit pattern of the float, so the value is stored as a 32-bit float and not converted
// to an integer.
void PutF32(std::string& b, double v)
{
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutLE32(b, bits);
}
void PutI32(std::string& b, long v) { PutLE32(b, static_cast<uint32_t>(static_cast<int32_t>(v))); }

// Hour, minute, second, two-digit year, month, day.
void PutTime(std::string& b, TClock clock)
{
    const std::time_t t = static_cast<std::time_t>(clock);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 2024 is written as 24 and January as 1.
    for (int v : {tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900 - 2000, tm.tm_mon + 1, tm.tm_mday}) PutI32(b, v);
}

// The letters carry the signs of the position, which is why the encoders pass absolute values for
// the degrees. The zero byte fills the group to four bytes.
void PutLetters(std::string& b, const TDriveState& st, bool fix)
{
    b.push_back(fix ? 'A' : 'V');
    b.push_back(st.dLat < 0 ? 'S' : 'N');
    b.push_back(st.dLon < 0 ? 'W' : 'E');
    b.push_back('\0');
}

// Rounds to the nearest count: braking at -0.816 G with 256 counts per G gives -209.
long Counts(double g, int perG) { return std::lround(g * perG); }

std::string LongAtom(const TDriveSimulation& sim, double t, TClock clock, bool fix)
{
    const TDriveState& st = sim.At(t);
    std::string b;
    PutBE32(b, kFreeGpsAtomSize);
    b += "freeGPS ";
    // The gap puts the time at byte 48, the letters at 72 and the latitude at 76.
    b += std::string(36, '\0');
    PutTime(b, clock);
    PutLetters(b, st, fix);
    PutF32(b, DegreesToDegMin(std::fabs(st.dLat)));
    PutF32(b, DegreesToDegMin(std::fabs(st.dLon)));
    PutF32(b, static_cast<double>(std::lround(st.dSpeedKmh)));  // whole units, as the camera writes it
    PutF32(b, st.dHeadingDeg);
    // The samples are spread evenly over the second that starts at t; past the end of the drive,
    // At repeats the last state.
    for (int k = 0; k < kMp4SamplesPerRecord; ++k) {
        const TDriveState& s = sim.At(t + static_cast<double>(k) / kMp4SamplesPerRecord);
        PutI32(b, Counts(s.dAccLatG, kMp4CountsPerG));
        PutI32(b, Counts(s.dAccLongG, kMp4CountsPerG));
        PutI32(b, Counts(s.dAccUpG, kMp4CountsPerG));
    }
    // Pads with zeros to the size already written in the first four bytes.
    b.resize(kFreeGpsAtomSize, '\0');
    return b;
}

std::string CompactAtom(const TDriveSimulation& sim, double t, TClock clock, bool fix)
{
    const TDriveState& st = sim.At(t);
    std::string b;
    PutBE32(b, kFreeGpsAtomSize);
    b += "freeGPS ";
    PutLE32(b, 0x4C);  // length of the record that follows, as cameras write it
    PutTime(b, clock);
    PutLetters(b, st, fix);
    PutF32(b, DegreesToDegMin(std::fabs(st.dLat)));
    PutF32(b, DegreesToDegMin(std::fabs(st.dLon)));
    // 50 km/h becomes about 27 knots, unrounded, unlike in the long record.
    PutF32(b, st.dSpeedKmh / 1.852);  // knots
    PutF32(b, st.dHeadingDeg);
    PutI32(b, Counts(st.dAccLatG, kCompactCountsPerG));
    PutI32(b, Counts(st.dAccLongG, kCompactCountsPerG));
    PutI32(b, Counts(st.dAccUpG, kCompactCountsPerG));
    b.resize(kFreeGpsAtomSize, '\0');
    return b;
}

}  // namespace

// For an unknown name the layout argument is left untouched.
bool FreeGpsWriteLayoutNamed(const std::string& name, TFreeGpsWriteLayout& layout)
{
    if (name == kLayoutFreeGps) {
        layout = TFreeGpsWriteLayout::Long;
        return true;
    }
    if (name == kLayoutFreeGpsCompact) {
        layout = TFreeGpsWriteLayout::Compact;
        return true;
    }
    return false;
}

std::string EncodeFreeGpsLayoutAtom(TFreeGpsWriteLayout layout, const TDriveSimulation& sim, double t, TClock clock,
                                    bool fix)
{
    return layout == TFreeGpsWriteLayout::Compact ? CompactAtom(sim, t, clock, fix) : LongAtom(sim, t, clock, fix);
}

}  // namespace vistrak::cardgen
