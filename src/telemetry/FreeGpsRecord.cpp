#include "FreeGpsRecord.h"

#include "FieldDecoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vistrak {

namespace {

constexpr size_t kLongTime = 44;
constexpr size_t kLongLetters = 68;
constexpr size_t kLongFloats = 72;
constexpr size_t kLongSamples = 88;
constexpr size_t kCompactTime = 12;
constexpr size_t kCompactLetters = 36;
constexpr size_t kCompactFloats = 40;
constexpr size_t kCompactSample = 56;
constexpr double kKnotsToKmh = 1.852;

// A 4-byte little-endian float field: the value HexToSingle gives for the text
// of its bytes, most significant first (bytes 00 58 69 45 read as 45695800).
double FloatField(const uint8_t* p) { return SingleFromBits(static_cast<uint32_t>(ReadI32LE(p))); }

// The power of two of a float field's value (its exponent field less 127).
int FloatPower(const uint8_t* p) { return ((p[3] & 0x7F) << 1 | p[2] >> 7) - 127; }

// True for position and speed fields with a value that is certainly too large
// to round, judged from the exponents alone: a coordinate of 2^51 or more
// (beyond any 64-bit count of micro-degrees) or a speed of 2^31 or more. Crafted
// records mostly fail here, before any arithmetic; the decoding checks the rest.
bool CertainlyTooLarge(const uint8_t* floats)
{
    return FloatPower(floats) >= 51 || FloatPower(floats + 4) >= 51 || FloatPower(floats + 8) >= 31;
}

// The status and hemisphere letters at p: "A" or "V", then "N" or "S", then "E" or "W".
bool HasLetters(const uint8_t* p)
{
    return (p[0] == 'A' || p[0] == 'V') && (p[1] == 'N' || p[1] == 'S') && (p[2] == 'E' || p[2] == 'W');
}

struct TPosition {
    double lat = 0, lon = 0;
};

// Latitude and longitude from their ddmm.mmmm floats, rounded to micro-degrees.
bool DecodePosition(const uint8_t* floats, TPosition& pos)
{
    return RoundToMicro(DegMinToDegrees(FloatField(floats) / 100.0), pos.lat) &&
           RoundToMicro(DegMinToDegrees(FloatField(floats + 4) / 100.0), pos.lon);
}

// The hemisphere letters: south and west make the value negative; north and
// east keep the sign the float carries.
void ApplyHemispheres(const uint8_t* letters, TPosition& pos)
{
    if (letters[1] == 'S') pos.lat = -std::fabs(pos.lat);
    if (letters[2] == 'W') pos.lon = -std::fabs(pos.lon);
}

// The six time fields (hour, minute, second, year, month, day) at p, kept as
// recorded; records with letters count the year from 2000 when it is below 100.
// The fix has a time only when they name a valid date and time.
void StoreTime(const uint8_t* p, bool shortYear, TGPSDATA& gps)
{
    gps.wHour = ReadI32LE(p);
    gps.wMinute = ReadI32LE(p + 4);
    gps.wSecond = ReadI32LE(p + 8);
    gps.wYear = ReadI32LE(p + 12);
    gps.wMonth = ReadI32LE(p + 16);
    gps.wDay = ReadI32LE(p + 20);
    if (shortYear && gps.wYear >= 0 && gps.wYear < 100) gps.wYear += 2000;
    SetFixTime(gps, gps.wYear, gps.wMonth, gps.wDay, gps.wHour, gps.wMinute, gps.wSecond);
}

// Appends the fix of a record. A status letter "A" marks it valid; a record
// without letters carries no status and is stored as not marked valid. A fix
// at exactly 0, 0 is what a receiver reports without one: the empty sample
// keeps its place.
void AppendFix(const uint8_t* time, bool lettered, const TPosition& pos, int32_t speed, TFileData& rec)
{
    TGPSDATA& gps = rec.arrGPSDATA.emplace_back();
    if (pos.lat == 0 && pos.lon == 0) return;
    StoreTime(time, lettered, gps);
    gps.dwLat = pos.lat;
    gps.dwLon = pos.lon;
    gps.usSpeed = speed;
    gps.byValid = lettered ? 1 : 0;
}

// A compact G-sensor value (1/256 g) in the long record's counts.
int32_t CompactCounts(int32_t v)
{
    const double counts = std::nearbyint(static_cast<double>(v) * kFreeGpsCountsPerG / kFreeGpsCompactCountsPerG);
    return static_cast<int32_t>(std::clamp(counts, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

bool AppendLong(const uint8_t* r, TFileData& rec)
{
    const uint8_t* f = r + kLongFloats;
    if (CertainlyTooLarge(f)) return false;
    TPosition pos;
    int32_t speed;
    if (!DecodePosition(f, pos) || !RoundToInt32(FloatField(f + 8), speed)) return false;
    for (size_t k = 0; k < 5; ++k) {
        const uint8_t* s = r + kLongSamples + 12 * k;
        TGSensorData& g = rec.arrGSENDATA.emplace_back();
        g.x = ReadI32LE(s);
        g.y = ReadI32LE(s + 4);
        g.z = ReadI32LE(s + 8);
    }
    const uint8_t* letters = r + kLongLetters;
    const bool lettered = HasLetters(letters);
    // With the letters the status decides; without them (older cameras) only a
    // longitude beyond +-50 degrees counts as a position.
    const bool fix = lettered ? letters[0] == 'A' : (pos.lon < -50 || pos.lon > 50);
    if (!fix) return true;
    if (lettered) ApplyHemispheres(letters, pos);
    AppendFix(r + kLongTime, lettered, pos, speed, rec);  // the speed as recorded
    return true;
}

bool AppendCompact(const uint8_t* r, TFileData& rec)
{
    const uint8_t* f = r + kCompactFloats;
    if (CertainlyTooLarge(f)) return false;
    TPosition pos;
    int32_t speed;
    if (!DecodePosition(f, pos) || !RoundToInt32(FloatField(f + 8) * kKnotsToKmh, speed)) return false;
    const uint8_t* s = r + kCompactSample;
    TGSensorData& g = rec.arrGSENDATA.emplace_back();
    g.x = CompactCounts(ReadI32LE(s));
    g.y = CompactCounts(ReadI32LE(s + 4));
    g.z = CompactCounts(ReadI32LE(s + 8));
    const uint8_t* letters = r + kCompactLetters;
    if (letters[0] != 'A') return true;
    ApplyHemispheres(letters, pos);
    AppendFix(r + kCompactTime, true, pos, speed, rec);  // the speed in km/h
    return true;
}

}  // namespace

TFreeGpsLayout FreeGpsLayoutOf(const uint8_t* r, size_t have)
{
    const bool whole = have >= kFreeGpsLongRecord;
    if (whole && HasLetters(r + kLongLetters)) return TFreeGpsLayout::Long;
    if (have >= kFreeGpsCompactRecord && HasLetters(r + kCompactLetters)) return TFreeGpsLayout::Compact;
    return whole ? TFreeGpsLayout::Long : TFreeGpsLayout::None;
}

bool AppendFreeGpsRecord(const uint8_t* r, TFreeGpsLayout layout, TFileData& rec)
{
    switch (layout) {
    case TFreeGpsLayout::Long: return AppendLong(r, rec);
    case TFreeGpsLayout::Compact: return AppendCompact(r, rec);
    case TFreeGpsLayout::None: break;
    }
    return false;
}

}  // namespace vistrak
