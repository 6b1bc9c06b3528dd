/*
 * Checks the functions that turn raw telemetry bytes into numbers, coordinates and times, without
 * any media file. Single conversions are tested directly, while the record tests change a few
 * fields of a GpsRec, encode it and pass the bytes through DecodeGpsRecord. The expected values
 * show the rules the decoder keeps: coordinates rounded to six decimals, certain marks read as no
 * value, and a record without a usable time kept as a fix.
 */
#include "FieldDecoding.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vistrak;
using vistrak::test::GpsRec;

namespace {

// For records that must be accepted; a refusal fails the calling test. Records meant to be refused
// call DecodeGpsRecord directly.
TGPSDATA Decode(const GpsRec& r)
{
    const std::string bytes = r.Encode();
    TGPSDATA g;
    EXPECT_TRUE(DecodeGpsRecord(reinterpret_cast<const uint8_t*>(bytes.data()), g));
    return g;
}

TDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    TDateTime t = 0;
    EXPECT_TRUE(EncodeDateTime(y, mo, d, h, mi, s, t));
    return t;
}

}  // namespace

TEST(BytesToHexText, Cases)
{
    // The length 3 is needed because the first byte is zero, where a plain C string would end.
    EXPECT_EQ(BytesToHexText(std::string("\x00\x0A\xFF", 3)), "000AFF");
    EXPECT_EQ(BytesToHexText(""), "");
    EXPECT_EQ(BytesToHexText("Az"), "417A");
}

TEST(DegMinToDegrees, Cases)
{
    // The decimals are minutes divided by 100: 127.0612 is 127 degrees and 6.12 minutes, and 6.12
    // / 60 is 0.102.
    EXPECT_NEAR(DegMinToDegrees(127.0612), 127.102, 1e-9);
    EXPECT_NEAR(DegMinToDegrees(37.331234), 37.552056667, 1e-9);
    EXPECT_DOUBLE_EQ(DegMinToDegrees(-127.0612), -DegMinToDegrees(127.0612));
    EXPECT_DOUBLE_EQ(DegMinToDegrees(0), 0);
}

TEST(HexToSingle, Cases)
{
    struct Case {
        const char* text;
        double value;
    };
    // Worked for 42C80000: the exponent bits are 133, less 127 is 6, and the fraction gives
    // 1.5625, so 1.5625 * 64 = 100. The same formula covers every exponent, so all zeros gives
    // 2^-127 and not 0.
    const Case cases[] = {
        {"42C80000", 100.0},
        {"C2480000", -50.0},
        {"45695800", 3733.5},
        {"3F800000", 1.0},
        {"00000000", std::ldexp(1.0, -127)},  // exponent 0 is not special
        {"7F800000", std::ldexp(1.0, 128)},   // nor all ones
        {"42c80000", 100.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(HexToSingle(c.text), c.value) << c.text;
    // Seven digits, or a character that is not a hex digit, gives NaN and not a partial value.
    EXPECT_TRUE(std::isnan(HexToSingle("42C8000")));
    EXPECT_TRUE(std::isnan(HexToSingle("42C8000G")));
}

TEST(GpsRecord, Coordinates)
{
    struct Case {
        double lat, lon, wantLat, wantLon;
    };
    // A record holds degrees * 100 + minutes: 3733.1234 is 37 degrees and 33.1234 minutes, which
    // is 37.552057 after rounding to six decimals.
    const Case cases[] = {
        {3733.1234, 12700.25, 37.552057, 127.004167},
        {-3733.1234, -12700.25, -37.552057, -127.004167},
        {3733.5, 12706.12, 37.558333, 127.102},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GpsRec r;
        r.lat = c.lat;
        r.lon = c.lon;
        const TGPSDATA g = Decode(r);
        EXPECT_DOUBLE_EQ(g.dwLat, c.wantLat) << c.lat;
        EXPECT_DOUBLE_EQ(g.dwLon, c.wantLon) << c.lon;
    }
}

TEST(GpsRecord, AltitudeSpeedAndTrailingBytes)
{
    struct Case {
        int32_t alt;
        uint8_t lo, hi;
        double wantAlt;
        int wantSpeed;
    };
    // Speed is high byte * 256 + low byte, so 01 and 00 give 256. An altitude of -1 and a speed
    // with high byte FF both read as 0.
    const Case cases[] = {
        {100, 0x3C, 0x00, 100, 60},
        {-1, 0x3C, 0xFF, 0, 0},
        {0, 0x00, 0x01, 0, 256},
    };
    for (const Case& c : cases) {
        GpsRec r;
        r.alt = c.alt;
        r.speedLo = c.lo;
        r.speedHi = c.hi;
        const TGPSDATA g = Decode(r);
        EXPECT_EQ(g.lAltitude, c.wantAlt);
        EXPECT_EQ(g.usSpeed, c.wantSpeed);
        EXPECT_EQ(g.byDirection, 7);
        EXPECT_EQ(g.byValid, 1);
        EXPECT_EQ(g.byVersion, 2);
        EXPECT_EQ(g.byReserved, 3);
        EXPECT_EQ(g.wYear, 0);  // the MOV/AVI record leaves the separate time numbers at 0
    }
}

TEST(GpsRecord, TimeRule)
{
    struct Case {
        const char* name;
        uint8_t speedLo;
        uint8_t time[6];
        bool timed;
    };
    // The bytes are year less 2000, month, day, hour, minute and second: 13 06 0F 0A 1E 2D is
    // 2019-06-15 10:30:45.
    const Case cases[] = {
        {"valid time", 0x3C, {0x13, 0x06, 0x0F, 0x0A, 0x1E, 0x2D}, true},
        {"year byte FF: no time", 0x3C, {0xFF, 0x06, 0x0F, 0x0A, 0x1E, 0x2D}, false},
        // The camera's own mark of a record without a time.
        {"speed low byte 00", 0x00, {0x13, 0x06, 0x0F, 0x0A, 0x1E, 0x2D}, false},
        // Times that name no date: the record is kept without a time, never with another one.
        {"month 0", 0x3C, {0x13, 0x00, 0x0F, 0x0A, 0x1E, 0x2D}, false},
        {"day 0", 0x3C, {0x13, 0x06, 0x00, 0x0A, 0x1E, 0x2D}, false},
        {"hour 24", 0x3C, {0x13, 0x06, 0x0F, 0x18, 0x1E, 0x2D}, false},
        {"February 30", 0x3C, {0x13, 0x02, 0x1E, 0x0A, 0x1E, 0x2D}, false},
    };
    for (const Case& c : cases) {
        GpsRec r;
        r.speedLo = c.speedLo;
        std::copy(c.time, c.time + 6, r.time);
        const TGPSDATA g = Decode(r);
        EXPECT_EQ(g.bTimed, c.timed) << c.name;
        if (c.timed) {
            EXPECT_DOUBLE_EQ(g.sUTC, At(2019, 6, 15, 10, 30, 45)) << c.name;
            EXPECT_EQ(FixTime(g).value_or(""), "2019-06-15 10:30:45") << c.name;
        } else {
            // 0 is also the valid day count of 1899-12-30, so code must ask bTimed or FixTime and
            // not compare sUTC with 0.
            EXPECT_EQ(g.sUTC, 0) << c.name;
            EXPECT_FALSE(FixTime(g).has_value()) << c.name;
            EXPECT_FALSE(IsEmptyFix(g)) << c.name;  // still a fix, with its position
        }
    }
    EXPECT_EQ(FormatDateTime(At(2019, 6, 15, 10, 30, 45)), "2019-06-15 10:30:45");
    EXPECT_DOUBLE_EQ(At(1899, 12, 30, 0, 0, 0), 0.0);
    // Whole days count from 1899-12-30 and the fraction is the time of day, so noon adds 0.5.
    EXPECT_DOUBLE_EQ(At(2000, 1, 1, 12, 0, 0), 36526.5);
}

TEST(GpsRecord, CoordinateTooLargeToRoundIsRefused)
{
    for (double bad : {1e300, -1e300, std::nan(""), HUGE_VAL}) {
        GpsRec r;
        r.lon = bad;
        const std::string bytes = r.Encode();
        TGPSDATA g;
        EXPECT_FALSE(DecodeGpsRecord(reinterpret_cast<const uint8_t*>(bytes.data()), g)) << bad;
    }
}

TEST(GSensorSample, SignedBytes)
{
    // The bytes are two's complement: F0 is 240 - 256 = -16, and 80 is the lowest value, -128.
    const uint8_t bytes[] = {0x10, 0xF0, 0x80};
    const TGSensorData s = DecodeGSensorSample(bytes);
    EXPECT_EQ(s.x, 16);
    EXPECT_EQ(s.y, -16);
    EXPECT_EQ(s.z, -128);
    EXPECT_EQ(s.min, 0);
}

TEST(Rounding, HalvesToEven)
{
    int32_t v = 0;
    EXPECT_TRUE(RoundToInt32(2.5, v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(RoundToInt32(3.5, v));
    EXPECT_EQ(v, 4);
    // 3e9 is above the 32-bit maximum of 2147483647, so the call reports failure.
    EXPECT_FALSE(RoundToInt32(3e9, v));
    double d = 0;
    // 0.0000025 is 2.5 millionths, and the half goes to the even 2.
    EXPECT_TRUE(RoundToMicro(0.0000025, d));
    EXPECT_DOUBLE_EQ(d, 0.000002);
    EXPECT_FALSE(RoundToMicro(1e13, d));
}
