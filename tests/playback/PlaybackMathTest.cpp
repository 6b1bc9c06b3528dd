// The pure parts of playback: speed steps, filter texts, zoom crop, sound peaks,
// timeline conversions and the sound device choice.
#include "ChannelPeaks.h"
#include "FilterTexts.h"
#include "SpeedTable.h"
#include "TimelineMath.h"
#include "WaveOutDevices.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vistrak;

// Positions beyond the ends are held there: -9 gives 0.1, the factor of -3, and 9 gives 2.0, the
// factor of 3.
TEST(SpeedTable, FactorOfEachPosition)
{
    const struct {
        int position;
        double factor;
    } cases[] = {{-3, 0.1}, {-2, 0.3}, {-1, 0.7}, {0, 1.0}, {1, 1.3}, {2, 1.7}, {3, 2.0}, {-9, 0.1}, {9, 2.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(SpeedFactor(c.position), c.factor) << c.position;
}

// The digits are those of the float's exact binary value, so 0.1f gives 0.100000001490116 and not
// 0.1. Trailing zeros and a bare point are dropped: -2.0f gives -2. Hue position 100 stands for
// pi, so 50 is half of it.
TEST(FilterTexts, FloatTextHas15SignificantDigits)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},
        {-2.0f, "-2"},
        {0.0f, "0"},
        {0.1f, "0.100000001490116"},
        {-0.1f, "-0.100000001490116"},
        {1.0f, "1"},
        {2.5f, "2.5"},
        {-10.0f, "-10"},
        {0.3f, "0.300000011920929"},  // ...928955: rounds up
        {HueOf(50), "1.57079637050629"},
        {HueOf(100), "3.14159274101257"},
        {HueOf(-100), "-3.14159274101257"},
        {HueOf(1), "0.0314159281551838"},
        {1234567.0f, "1234567"},
        {0.00048828125f, "0.00048828125"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatText(c.value).toStdString(), c.text) << c.value;
}

TEST(FilterTexts, SliderValuesAndBrightnessText)
{
    const struct {
        int position;
        const char* text;
    } cases[] = {{25, "hue=b=2.5"}, {-100, "hue=b=-10"}, {0, "hue=b=0"}, {1, "hue=b=0.100000001490116"}};
    for (const auto& c : cases)
        EXPECT_EQ(BrightnessFilterText(BrightnessOf(c.position)).toStdString(), c.text) << c.position;
    EXPECT_EQ(FloatText(SaturationOf(10)), "1");
    EXPECT_EQ(FloatText(SaturationOf(0)), "0");
}

TEST(FilterTexts, ZoomCropFollowsThePointer)
{
    // The rows for channel 0 fit 2.44 picture pixels per pointer pixel from the point (131, 73):
    // (350 - 131) * 2.44 = 534.36, cut to 534. Channel 1 counts from (91, 51) at about 2.34.
    // Pointers left of or above that point give negative origins, which are kept.
    const struct {
        int channel, x, y;
        const char* text;
    } cases[] = {
        {0, 131, 73, "crop=1/3*in_w:1/3*in_h:0:0"},    {0, 350, 250, "crop=1/3*in_w:1/3*in_h:534:431"},
        {0, 0, 0, "crop=1/3*in_w:1/3*in_h:-319:-178"},  // -319.64, -178.12 cut toward zero
        {0, 156, 98, "crop=1/3*in_w:1/3*in_h:61:61"},  {1, 91, 51, "crop=1/3*in_w:1/3*in_h:0:0"},
        {1, 0, 0, "crop=1/3*in_w:1/3*in_h:-212:-119"}, {1, 300, 200, "crop=1/3*in_w:1/3*in_h:489:348"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomCropText(ZoomCropOrigin(c.channel, c.x, c.y)).toStdString(), c.text) << c.x << "," << c.y;
    EXPECT_EQ(ZoomPointerJump(0), QPoint(-250, 230));
    EXPECT_EQ(ZoomPointerJump(1), QPoint(-125, 160));
}

TEST(ChannelPeaks, EvenAndOddChannels)
{
    const struct {
        std::vector<int16_t> block;
        int size;  // bytes; -1: the whole block
        int channels;
        // Samples are sorted by their place in the frame. In the four-channel row the even places
        // hold 1, 3, -9 and 2, peak 9, and the odd ones 2, 4, 1 and 8, peak 8. Mono has no odd
        // place, hence 0. The peak of -32768 is 32768, one more than int16_t holds.
        int even, odd;
        int left, right;  // meter levels
    } cases[] = {
        {{-16384, 100, 5, 8192}, -1, 2, 16384, 8192, 50, 25},
        {{-32768, 32767}, -1, 2, 32768, 32767, 100, 100},
        {{3, -7, 5}, -1, 1, 7, 0, 0, 0},
        {{1, 2, 3, 4, -9, 1, 2, 8}, -1, 4, 9, 8, 0, 0},
        {{10, 20, 30000}, 5, 2, 10, 20, 0, 0},        // the odd byte and the half frame are ignored
        {{30000}, 2, 2, 0, 0, 0, 0},                  // shorter than a frame: both 0
        {{4096, 12288}, -1, 2, 4096, 12288, 12, 38},  // 12.5 and 37.5: halves to even
    };
    for (const auto& c : cases) {
        // The size is in bytes, two to a sample. Size 5 holds one whole stereo frame of 4 bytes,
        // so the 30000 after it is not counted.
        const int size = c.size < 0 ? static_cast<int>(c.block.size() * 2) : c.size;
        const TChannelPeaks p = MeasureChannelPeaks(c.block.data(), size, c.channels);
        EXPECT_EQ(p.PeakEven, c.even);
        EXPECT_EQ(p.PeakOdd, c.odd);
        EXPECT_EQ(MeterLevelOfPeak(p.PeakEven), c.left);
        EXPECT_EQ(MeterLevelOfPeak(p.PeakOdd), c.right);
    }
}

TEST(TimelineMath, ConversionsAndEnd)
{
    // 613 * 30 / 60 is 306.5 and gives 306; the way back, 100 * 60000000 / 613, gives 9787928. A
    // zero duration or width gives 0 instead of a division by zero.
    EXPECT_EQ(ThumbForTime(613, 30000000, 60000000), 306);
    EXPECT_EQ(TimeForThumb(613, 100, 60000000), 9787928);
    EXPECT_EQ(ThumbForTime(613, 30000000, 0), 0);
    EXPECT_EQ(TimeForThumb(0, 100, 60000000), 0);
    // The end begins 500000 before the duration, that point included.
    EXPECT_TRUE(IsNearEnd(59500000, 60000000));
    EXPECT_FALSE(IsNearEnd(59499999, 60000000));
    const struct {
        int64_t apts, old;
        bool crosses;
    } seconds[] = {{999999, 0, false},
                   {1000000, 0, true},
                   {1500000, 1000000, false},
                   {500000, 2000000, true},
                   {2000000, 1999999, true}};
    // Whole seconds are compared, in either direction: 1500000 and 1000000 both lie in second 1,
    // while 500000 after 2000000 goes back from second 2 to 0.
    for (const auto& s : seconds) EXPECT_EQ(EntersAnotherSecond(s.apts, s.old), s.crosses) << s.apts;
}

TEST(WaveOutDevices, PreferredNameIsAPrefixOfThePlayerDevice)
{
    const QString longName = "Speakers (Realtek High Definition Audio)";
    const QStringList waveOut = {WaveOutName(longName), "HDMI Output"};
    // The name is cut to 31 characters, the longest a wave-out device name can be, so the full
    // player name has to be found by its beginning.
    EXPECT_EQ(waveOut[0], "Speakers (Realtek High Definiti");
    const QStringList player = {"HDMI Output 2", longName, "HDMI Output"};
    const struct {
        int preferred;
        QStringList devices;
        QString chosen;
    } cases[] = {
        {0, player, longName}, {1, player, "HDMI Output 2"},  // the first that begins with the name
        {-1, player, ""},      {2, player, ""},
        {0, {}, ""},           {0, {"USB Headset"}, ""},
    };
    // Positions -1 and 2 lie outside the two wave-out names and choose nothing, as does a name
    // that no player device begins with.
    for (const auto& c : cases) EXPECT_EQ(ChooseAudioDevice(waveOut, c.preferred, c.devices), c.chosen) << c.preferred;
}
