/*
 * Turns raw record bytes, hexadecimal text and date numbers into the values the telemetry types
 * hold. A GPS record passes through little-endian reads, then the conversion from minutes to
 * degrees and rounding, then the date check that decides whether the fix has a time. Dates travel
 * as day counts: encoding and formatting use the same epoch and a pair of inverse calendar
 * functions, so a change to one needs the matching change in the other. Conversions that can fail
 * return false before casting or storing an unusable number.
 */
#include "FieldDecoding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vistrak {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February and belong to the next
    // calendar year. Day 0 gives doy 306, mp 10, and so 1970-01-01.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Equals -25569; subtracted when encoding and added back when formatting.
const int64_t kDelphiEpoch = DaysFromCivil(1899, 12, 30);

// The month must be 1 to 12, as it indexes the table; EncodeDateTime tests it first.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

double ReadF64LE(const uint8_t* p)
{
    uint64_t bits = 0;
    // Starts at the highest byte, so the result does not depend on the host's byte order.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Degrees-and-minutes field (ddmm.mmmm) to rounded decimal degrees.
bool CoordinateFromField(double raw, double& result) { return RoundToMicro(DegMinToDegrees(raw / 100.0), result); }

}  // namespace

std::string BytesToHexText(std::string_view Bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Bytes.size() * 2);
    // Unsigned, since a negative char would index outside the digits.
    for (unsigned char b : Bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

double DegMinToDegrees(double Value)
{
    // Truncating toward zero keeps negative values symmetric: 37.5 gives 37 + 50 / 60 = 37.8333,
    // and -37.5 gives -37.8333.
    const double whole = std::trunc(Value);
    return whole + (Value - whole) * 100.0 / 60.0;
}

double HexToSingle(std::string_view Text)
{
    if (Text.size() != 8) return std::numeric_limits<double>::quiet_NaN();
    uint32_t bits = 0;
    for (char c : Text) {
        const int d = HexDigit(c);
        if (d < 0) return std::numeric_limits<double>::quiet_NaN();
        bits = bits << 4 | static_cast<uint32_t>(d);
    }
    return SingleFromBits(bits);
}

double SingleFromBits(uint32_t bits)
{
    // (1 + F / 2^23) * 2^(E - 127) is a normal double for every exponent field E,
    // so it is built from its bits: the same sign, exponent E - 127 and the
    // fraction's 23 bits at the top of the double's 52.
    const uint64_t sign = bits >> 31;
    const uint64_t exponent = (bits >> 23) & 0xFF;
    const uint64_t fraction = bits & 0x7FFFFF;
    // E from 0 to 255 maps to 896 to 1151, never a double's reserved exponents 0 and 2047. So
    // 3F800000 gives 1, and 32 zero bits give 2^-127 rather than 0.
    const uint64_t d = sign << 63 | (exponent - 127 + 1023) << 52 | fraction << 29;
    double value;
    std::memcpy(&value, &d, sizeof value);
    return value;
}

bool RoundToMicro(double value, double& result)
{
    const double scaled = value * 1e6;
    // The limit is 2^63. On failure the result is left untouched.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0) return false;
    result = std::nearbyint(scaled) / 1e6;  // default rounding mode: halves to even
    return true;
}

bool RoundToInt32(double value, int32_t& result)
{
    if (!std::isfinite(value)) return false;
    const double r = std::nearbyint(value);
    // Tested after rounding: 2147483647.4 still fits, 2147483647.5 rounds up and is refused.
    // Casting a value out of range would be undefined.
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    result = static_cast<int32_t>(r);
    return true;
}

bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDelphiEpoch;
    // Noon on 2024-01-01 is 45292.5.
    result = static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

std::string FormatDateTime(TDateTime value)
{
    if (!std::isfinite(value)) return "";
    // floor, not truncation, matches the encoding before the epoch: -0.25 is day -1 plus 0.75,
    // thus 1899-12-29 18:00:00.
    const double days = std::floor(value);
    int64_t secs = std::llround((value - days) * 86400.0);
    int64_t dayNumber = static_cast<int64_t>(days);
    // Rounding can reach a full day: 23:59:59.6 becomes 00:00:00 of the next day.
    if (secs >= 86400) {
        secs -= 86400;
        ++dayNumber;
    }
    int y, m, d;
    CivilFromDays(dayNumber + kDelphiEpoch, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return text;
}

bool SetFixTime(TGPSDATA& g, int year, int month, int day, int hour, int minute, int second)
{
    TDateTime t = 0;
    g.bTimed = EncodeDateTime(year, month, day, hour, minute, second, t);
    // Cleared on failure, so an earlier time does not linger in the fix.
    g.sUTC = g.bTimed ? t : 0;
    return g.bTimed;
}

std::optional<std::string> FixTime(const TGPSDATA& g)
{
    if (!g.bTimed) return std::nullopt;
    const std::string t = FormatDateTime(g.sUTC);
    // Refuses the empty text of a non-finite value and years too long for four digits.
    if (t.size() != 19) return std::nullopt;
    return t;
}

bool DecodeGpsRecord(const uint8_t* rec, TGPSDATA& out)
{
    // Resets the fix first, because the time is set only under the condition below.
    out = TGPSDATA{};
    if (!CoordinateFromField(ReadF64LE(rec), out.dwLat)) return false;
    if (!CoordinateFromField(ReadF64LE(rec + 8), out.dwLon)) return false;
    const int32_t altitude = ReadI32LE(rec + 16);
    out.lAltitude = altitude < 0 ? 0 : altitude;
    // Low byte first: 2C 01 is 300. A high byte of FF counts as no speed.
    out.usSpeed = rec[21] == 0xFF ? 0 : (rec[20] | rec[21] << 8);
    // The camera marks a record without a time by a year byte of FF or by a
    // low speed byte of 00 (its own rule, though that byte is not part of the
    // time); bytes that name no date and time leave the fix without one too.
    if (rec[22] != 0xFF && rec[20] != 0x00)
        SetFixTime(out, 2000 + rec[22], rec[23], rec[24], rec[25], rec[26], rec[27]);
    out.byDirection = rec[28];
    // Copied without being consulted: a true return means only that both coordinates could be
    // rounded.
    out.byValid = rec[29];
    out.byVersion = rec[30];
    out.byReserved = rec[31];
    return true;
}

TGSensorData DecodeGSensorSample(const uint8_t* sample)
{
    TGSensorData s;
    // The axes are signed bytes: the sign is meant to be extended.
    // NOLINTBEGIN(bugprone-signed-char-misuse)
    s.x = static_cast<int8_t>(sample[0]);
    // FE gives -2, where an unsigned reading would give 254.
    s.y = static_cast<int8_t>(sample[1]);
    s.z = static_cast<int8_t>(sample[2]);
    // NOLINTEND(bugprone-signed-char-misuse)
    return s;
}

}  // namespace vistrak
