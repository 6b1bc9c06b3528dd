#pragma once
// Field decoding shared by the telemetry readers: hexadecimal text, coordinates
// in degrees and minutes, dates, and the 32-byte GPS record and 3-byte G-sensor
// sample of the MOV and AVI payloads.
#include "TelemetryTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vistrak {

// Two upper-case hexadecimal digits per byte, in byte order, no separators.
std::string BytesToHexText(std::string_view Bytes);

// ddd.mmmm (whole part degrees, fraction minutes / 100) to decimal degrees;
// negative values convert symmetrically.
double DegMinToDegrees(double Value);

// Eight hexadecimal digits (most significant first) read as the bits of an
// IEEE-754 single, evaluated as (1 + F / 2^23) * 2^(E - 127) with the sign bit
// applied, for every exponent field (all zeros and all ones included). Text that
// is not eight hexadecimal digits gives NaN (the readers never pass such text).
double HexToSingle(std::string_view Text);
// The same value from the 32 bits themselves (HexToSingle of their eight digits).
double SingleFromBits(uint32_t bits);

// value * 1e6 rounded to a whole number (halves to even) and divided by 1e6.
// False when the scaled value is not finite or does not fit a signed 64-bit number.
bool RoundToMicro(double value, double& result);
// Rounds to the nearest whole number, halves to even. False when the result is
// not finite or does not fit a signed 32-bit number.
bool RoundToInt32(double value, int32_t& result);

// Date and time as days since 1899-12-30 with the time of day as fraction.
// False when the values name no valid date and time.
bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, TDateTime& result);
// "yyyy-MM-dd hh:nn:ss" (to the nearest second).
std::string FormatDateTime(TDateTime value);

// Gives the fix the date and time of these numbers (sUTC and bTimed); false,
// and the fix left without a time, when they name no valid date and time.
bool SetFixTime(TGPSDATA& g, int year, int month, int day, int hour, int minute, int second);
// The fix's date and time as "yyyy-MM-dd hh:nn:ss"; nothing when the record
// carries none. Every text form of a fix takes its time from here.
std::optional<std::string> FixTime(const TGPSDATA& g);

constexpr int kGpsRecordSize = 32;
constexpr int kGSensorSampleSize = 3;

// Decodes one 32-byte GPS record. False (and `out` unspecified) when a coordinate
// is too large to round; the caller then stores the empty sample in its place.
bool DecodeGpsRecord(const uint8_t* rec, TGPSDATA& out);
// Decodes one 3-byte G-sensor sample (signed bytes x, y, z).
TGSensorData DecodeGSensorSample(const uint8_t* sample);

inline int32_t ReadI32LE(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ReadI32BE(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 |
                                static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[0]) << 24);
}

}  // namespace vistrak
