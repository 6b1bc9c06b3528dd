/*
 * Tables of inputs and expected results pin down the functions that turn a playback position, a
 * speed, a map position or a sensor value into a text, a number or a yes or no. Each test calls
 * them directly, without widgets. The marker and the graph point both scale the position by the
 * timeline's length and round halves to even, so their tables belong together. Functions that may
 * have nothing to show return an empty optional, which has to be checked before the value is read.
 */
#include "TelemetryText.h"

#include <gtest/gtest.h>

using namespace vistrak;

TEST(PositionTime, TextSecondOfTheMinuteAndElapsedSeconds)
{
    // Positions are in microseconds, and half a second is taken off before they are split:
    // 61750000 becomes 61.25 s, thus "00:01:01.250" with second 1 of the minute and 61 elapsed.
    // Results below zero are held at zero, fractions of a millisecond are dropped, and the hours
    // grow to three digits instead of wrapping.
    const struct {
        int64_t apts;
        const char* text;
        int64_t second;
        int64_t elapsed;
    } cases[] = {
        {1000000, "00:00:00.500", 0, 0},
        {61750000, "00:01:01.250", 1, 61},
        {3600500000LL, "01:00:00.000", 0, 3600},
        {500000, "00:00:00.000", 0, 0},
        {0, "00:00:00.000", 0, 0},  // below half a second
        {499999, "00:00:00.000", 0, 0},
        {-2000000, "00:00:00.000", 0, 0},
        {500999, "00:00:00.000", 0, 0},  // 999 µs are less than a millisecond
        {501000, "00:00:00.001", 0, 0},
        {60500000, "00:01:00.000", 0, 60},
        {59999999 + 500000, "00:00:59.999", 59, 59},
        {(100LL * 3600 + 2 * 60 + 3) * 1000000 + 500000 + 4000, "100:02:03.004", 3, 100 * 3600 + 123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PositionTimeText(c.apts), QString::fromLatin1(c.text)) << c.apts;
        EXPECT_EQ(PositionClock(c.apts).second, c.second) << c.apts;
        EXPECT_EQ(PositionClock(c.apts).elapsed, c.elapsed) << c.apts;
    }
    EXPECT_EQ(PositionTimeText(kNoTimePosition), QStringLiteral("N/A"));
}

// Unlike the position clock, this text takes nothing off: 1000000 is "00:00:01.000", not
// "00:00:00.500". A missing position gives zeros here, where PositionTimeText() says "N/A".
TEST(PositionTime, TimeLabelShowsThePositionItself)
{
    const struct {
        int64_t apts;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000"},
        {1000000, "00:00:01.000"},
        {61750000, "00:01:01.750"},
        {3600000000LL, "01:00:00.000"},
        {999, "00:00:00.000"},
        {-5, "00:00:00.000"},
        {kNoTimePosition, "00:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeLabelText(c.apts), QString::fromLatin1(c.text)) << c.apts;
}

TEST(SpeedReadout, UnitsRoundingAndCap)
{
    // From 300 km/h on the value is 0 in each unit, although 300 km/h would be only 186 mi/h: the
    // limit is tested before the conversion. The text is padded with zeros to three digits.
    const struct {
        int kmh;
        int unit;
        int shown;
        const char* text;
    } cases[] = {
        {5, 0, 5, "005"},     {100, 0, 100, "100"}, {100, 1, 62, "062"}, {100, 2, 54, "054"},
        {299, 2, 161, "161"}, {299, 0, 299, "299"}, {300, 0, 0, "000"},  {300, 1, 0, "000"},
        {300, 2, 0, "000"},   {65535, 0, 0, "000"}, {0, 1, 0, "000"},    {299, 1, 186, "186"},
    };
    for (const auto& c : cases) {
        const auto v = SpeedReadoutValue(c.kmh, c.unit);
        // ASSERT ends the test here, because reading an empty optional on the next lines would be
        // undefined.
        ASSERT_TRUE(v.has_value()) << c.kmh << " unit " << c.unit;
        EXPECT_EQ(*v, c.shown) << c.kmh << " unit " << c.unit;
        EXPECT_EQ(SpeedReadoutText(*v), QString::fromLatin1(c.text));
    }
    // An unknown unit gives no value rather than 0, so a caller can tell it from a capped speed
    // and leave its readout alone.
    EXPECT_FALSE(SpeedReadoutValue(100, 3).has_value());
    EXPECT_FALSE(SpeedReadoutValue(100, -1).has_value());
    EXPECT_EQ(SpeedUnitText(0), QStringLiteral("km/h"));
    EXPECT_EQ(SpeedUnitText(1), QStringLiteral("mi/h"));
    EXPECT_EQ(SpeedUnitText(2), QStringLiteral("knots"));
}

TEST(RoundHalfEvenTest, HalvesGoToEven)
{
    // A half goes to the even neighbour, so 2.5 gives 2 where std::round would give 3. Other
    // fractions go to the nearest integer, also below zero: -2.6 gives -3.
    const struct {
        double v;
        int64_t r;
    } cases[] = {{0.5, 0},      {1.5, 2},   {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                 {149.76, 150}, {26.7, 27}, {2.4999, 2}, {-2.6, -3}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
}

TEST(MapRule, ValidRangesAndDefaultPosition)
{
    // The limits of 90 and 180 degrees belong to the valid range. One coordinate equal to its
    // default is enough to drop the position, as in the last row, and a latitude of 0 is drawn
    // once the default is another value.
    const struct {
        double lat, lon, defLat, defLon;
        bool drawn;
    } cases[] = {
        {37.5, 127.0, 0, 0, true},    {0, 127.0, 0, 0, false},  // on the default latitude
        {37.5, 0, 0, 0, false},                                 // on the default longitude
        {0, 127.0, 1, 1, true},       {90, 180, 0, 0, true},     {-90, -180, 0, 0, true},
        {90.000001, 10, 0, 0, false}, {10, -180.5, 0, 0, false}, {37.5, 127.0, 37.5, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMapPosition(c.lat, c.lon, c.defLat, c.defLon), c.drawn)
            << c.lat << "," << c.lon << " default " << c.defLat << "," << c.defLon;
}

TEST(Marker, LeftOfTheLine)
{
    // The marker travels 530 pixels, from 45 to 575, and the result is 45 plus the rounded share
    // of that way.
    const struct {
        int64_t p, max;
        int left;
    } cases[] = {
        {0, 613, 45},     {613, 613, 575}, {306, 613, 310},  // 306/613*530 = 264.6
        {530, 1060, 310}, {1, 4, 177},                       // 132.5 rounds to even 132
        {3, 4, 443},                                         // 397.5 rounds to even 398
        {5, 0, 45},                                          // a timeline without length keeps the left axis
    };
    for (const auto& c : cases) EXPECT_EQ(MarkerLeft(c.p, c.max), c.left) << c.p << "/" << c.max;
}

TEST(Marker, GraphPointSelection)
{
    // An index of -1 in the table stands for no point. Rounding can step past the last point
    // before the end is reached: of 300 points, 611 / 613 gives 299.02 and picks 299, but 612 /
    // 613 gives 299.51, which rounds to 300 and picks none.
    const struct {
        int64_t p, max;
        int n;
        int index;
    } cases[] = {
        {306, 613, 300, 150}, {0, 613, 300, 0}, {611, 613, 300, 299}, {612, 613, 300, -1}, {1, 4, 2, 0},  // 0.5 -> 0
        {3, 4, 2, -1},                                                                                    // 1.5 -> 2
    };
    for (const auto& c : cases) {
        const auto i = GraphPointIndex(c.p, c.max, c.n);
        if (c.index < 0) EXPECT_FALSE(i.has_value()) << c.p;
        else {
            ASSERT_TRUE(i.has_value()) << c.p;
            EXPECT_EQ(*i, c.index) << c.p;
        }
    }
    // No point either at the very end, with an empty graph, or on a timeline of length 0, where
    // the share cannot be computed.
    EXPECT_FALSE(GraphPointIndex(613, 613, 300).has_value());
    EXPECT_FALSE(GraphPointIndex(10, 613, 0).has_value());
    EXPECT_FALSE(GraphPointIndex(10, 0, 300).has_value());
}

TEST(ValueLabel, SixteenthsInG)
{
    // Three decimals cut a sixteenth in the middle, and here halves go away from zero, not to
    // even: 5 / 16 = 0.3125 gives 0.313, and -5 gives -0.313. The last two rows are the limits of
    // int; the smallest has no positive counterpart in int, so its sign cannot simply be flipped.
    const struct {
        int v;
        const char* text;
    } cases[] = {
        {16, "1.000"},
        {24, "1.500"},
        {-8, "-0.500"},
        {1, "0.063"},
        {20, "1.250"},
        {0, "0.000"},
        {-1, "-0.063"},
        {-16, "-1.000"},
        {-20, "-1.250"},
        {15, "0.938"},
        {3, "0.188"},
        {5, "0.313"},
        {-5, "-0.313"},
        {127, "7.938"},
        {-128, "-8.000"},
        {160, "10.000"},
        {-1601, "-100.063"},
        {2147483647, "134217727.938"},
        {-2147483647 - 1, "-134217728.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(GValueLabelText(c.v, QLatin1Char('.')), QString::fromLatin1(c.text)) << c.v;
    // The separator comes from the caller, so this function needs no locale.
    EXPECT_EQ(GValueLabelText(20, QLatin1Char(',')), QStringLiteral("1,250"));
    EXPECT_EQ(GValueLabelText(-8, QLatin1Char(',')), QStringLiteral("-0,500"));
}

TEST(Extensions, TelemetryAndMP4)
{
    // Upper and lower case count the same, and only the end of the file name matters: a folder
    // called b.mov does not make its content a recording.
    EXPECT_TRUE(HasTelemetryExtension(QStringLiteral("/a/b/REC_1.mov")));
    EXPECT_TRUE(HasTelemetryExtension(QStringLiteral("/a/b/x.AVI")));
    EXPECT_TRUE(HasTelemetryExtension(QStringLiteral("/a/b/xA.Mp4")));
    EXPECT_FALSE(HasTelemetryExtension(QStringLiteral("/a/b/x.mkv")));
    EXPECT_FALSE(HasTelemetryExtension(QStringLiteral("/a/b.mov/x")));
    EXPECT_TRUE(IsMP4File(QStringLiteral("/a/xA.mp4")));
    EXPECT_FALSE(IsMP4File(QStringLiteral("/a/x.mov")));
}
