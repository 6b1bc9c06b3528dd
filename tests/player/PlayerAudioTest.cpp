// Sound: the audio hook's blocks carry the file's tone at its level; volume and mute
// scale it; the rear player's way (sound disabled) opens no sound at all.
#include "AudioOutput.h"
#include "PlayerTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Peaks of the even (left) and odd (right) channels over the blocks since Reset.
struct HookMeter {
    std::mutex lock;
    int left = 0, right = 0, blocks = 0, rate = 0, channels = 0;
    qint64 lastPts = INT64_MIN;
    bool ordered = true;

    void Attach(TFFPlayer& player)
    {
        QObject::connect(
            &player, &TFFPlayer::OnAudioHook, &player,
            [this](qint64 pts, const int16_t* samples, int size, int sampleRate, int ch) {
                std::lock_guard<std::mutex> g(lock);
                const int frames = size / 2 / ch;
                for (int f = 0; f < frames; ++f)
                    for (int c = 0; c < ch; ++c) {
                        const int m = std::abs(int(samples[f * ch + c]));
                        int& peak = c % 2 == 0 ? left : right;
                        peak = std::max(peak, m);
                    }
                ++blocks;
                rate = sampleRate;
                channels = ch;
                if (pts < lastPts) ordered = false;
                lastPts = pts;
            },
            Qt::DirectConnection);
    }
    void Reset()
    {
        std::lock_guard<std::mutex> g(lock);
        left = right = blocks = 0;
    }
    // Peaks after `ms` of play.
    std::pair<int, int> Measure(int ms)
    {
        Pump(150);  // let blocks made before a change pass
        Reset();
        Pump(ms);
        std::lock_guard<std::mutex> g(lock);
        EXPECT_GT(blocks, 3);
        return {left, right};
    }
};

constexpr int kLeft = 16383;  // 0.5 of full scale
constexpr int kRight = 8191;  // 0.25

TEST(PlayerAudio, HookPeaksFollowToneVolumeAndMute)
{
    auto panel = MakePanel(160, 90);
    TFFPlayer player;
    HookMeter meter;
    meter.Attach(player);
    player.SetAudioHook(true);
    player.SetAudioVolume(128);
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    struct Step {
        int volume;
        bool mute;
        int left, right;
    } steps[] = {{128, false, kLeft, kRight},        {64, false, kLeft / 2, kRight / 2},
                 {32, false, kLeft / 4, kRight / 4}, {64, true, 0, 0},
                 {64, false, kLeft / 2, kRight / 2}, {0, false, 0, 0}};
    for (const Step& s : steps) {
        player.SetAudioVolume(s.volume);
        player.SetMute(s.mute);
        EXPECT_EQ(player.AudioVolume(), s.volume);
        EXPECT_EQ(player.Mute(), s.mute);
        const auto [l, r] = meter.Measure(400);
        EXPECT_NEAR(l, s.left, 2 + s.left / 100) << "volume " << s.volume << " mute " << s.mute;
        EXPECT_NEAR(r, s.right, 2 + s.right / 100) << "volume " << s.volume << " mute " << s.mute;
    }
    std::lock_guard<std::mutex> g(meter.lock);
    EXPECT_EQ(meter.rate, 48000);
    EXPECT_EQ(meter.channels, 2);
    EXPECT_TRUE(meter.ordered);
    EXPECT_NEAR(meter.lastPts, player.CurrentTime(), 200000);
}

TEST(PlayerAudio, HookOffDisabledAudioAndUnknownDevice)
{
    auto panel = MakePanel(160, 90);
    HookMeter meter;
    {
        TFFPlayer player;  // hook off: no blocks
        meter.Attach(player);
        ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
        Pump(300);
        EXPECT_EQ(meter.blocks, 0);
        player.SetAudioHook(true);  // at once on an open player
        Pump(300);
        EXPECT_GT(meter.blocks, 0);
    }
    {
        TFFPlayer player;  // sound disabled: no stream, no blocks
        meter.Reset();
        meter.Attach(player);
        player.SetAudioHook(true);
        player.SetDisableAudio(true);
        ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
        Pump(300);
        EXPECT_EQ(player.AudioStreamIndex(), -1);
        EXPECT_EQ(meter.blocks, 0);
        EXPECT_GT(ShownFrame(player), 0);
    }
    {
        TFFPlayer player;  // sound disabled right after the open, as the viewer's rear
        meter.Reset();
        meter.Attach(player);
        player.SetAudioHook(true);
        ASSERT_TRUE(player.TryOpen(Samples().strTwoAvi, panel.get(), false));
        player.SetDisableAudio(true);
        ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) > 5; }, 5000));
        EXPECT_EQ(meter.blocks, 0);
    }
    {
        TFFPlayer player;  // a device that is not there: the default one plays
        meter.Reset();
        meter.Attach(player);
        player.SetAudioHook(true);
        player.SetAudioDevice("no such device");
        EXPECT_EQ(player.AudioDevice(), QString("no such device"));
        ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
        Pump(300);
        EXPECT_GT(meter.blocks, 0);
    }
}

TEST(PlayerAudio, AacToneAtDoubleSpeedKeepsItsLevel)
{
    auto panel = MakePanel(160, 90);
    TFFPlayer player;
    HookMeter meter;
    meter.Attach(player);
    player.SetAudioHook(true);
    player.SetPlaybackSpeed(2.0);
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
    const auto [l, r] = meter.Measure(500);
    // AAC coding of the tone alone peaks up to ~22 % above its level in places (the
    // ffmpeg tool decodes the same), and the time stretch overlaps pieces of the wave:
    // the peaks stay within 30 %, far from a doubled, halved or silent output.
    EXPECT_NEAR(l, kLeft, kLeft * 30 / 100);
    EXPECT_NEAR(r, kRight, kRight * 30 / 100);
}

TEST(PlayerAudio, DevicesAreListedWithoutFailing)
{
    TFFPlayer player;
    EXPECT_TRUE(player.InitSDL());
    const QStringList devices = player.AudioDevices();
    for (const QString& d : devices) EXPECT_FALSE(d.isEmpty());
}

TEST(PlayerAudio, VolumeScalingOfSamples)
{
    const int16_t src[] = {0, 1, -1, 100, -100, 32767, -32768, 12345};
    struct Case {
        int volume;
    } cases[] = {{128}, {127}, {64}, {1}, {0}, {200}, {-5}};
    for (const Case& c : cases) {
        int16_t dst[8];
        player::TAudioOutput::CopyWithVolume(dst, src, 8, c.volume);
        const int v = std::clamp(c.volume, 0, 128);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], src[i] * v / 128) << "volume " << c.volume << " sample " << i;
    }
}

}  // namespace
