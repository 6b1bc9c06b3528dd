// Playback speed: the shown frames advance with the wall clock times the speed, on
// the external clock and on the sound's clock; a speed set on an open player
// applies at once. Faster than the screen shows pictures, whole frames are dropped
// evenly.
#include "PlayerTestUtil.h"

#include "VideoFilterGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace vistrak;
using namespace vistrak::test;

namespace {

struct SpeedCase {
    const char* name;
    TSyncType sync;
    double speed;
    int wallMs;
};

class PlayerSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(PlayerSpeed, PositionFollowsWallClockTimesSpeed)
{
    const SpeedCase& c = GetParam();
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    player.SetSyncType(c.sync);
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    player.SetPlaybackSpeed(c.speed);  // on the open player
    EXPECT_DOUBLE_EQ(player.PlaybackSpeed(), c.speed);
    Pump(300);
    QElapsedTimer wall;
    wall.start();
    const int f0 = ShownFrame(player);
    Pump(c.wallMs);
    const int f1 = ShownFrame(player);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    ASSERT_GE(f0, 0);
    ASSERT_GE(f1, 0);
    const double expected = elapsed * c.speed * 30;  // frames
    EXPECT_NEAR(f1 - f0, expected, 2 + expected * 0.05) << "speed " << c.speed;
    // The clock agrees with the picture within a frame or two.
    EXPECT_NEAR(player.CurrentTime(), f1 * 1000000.0 / 30, 70000 * std::max(1.0, c.speed));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, PlayerSpeed,
    ::testing::Values(SpeedCase{"external_0_1", stExternal, 0.1, 2500},
                      SpeedCase{"external_0_7", stExternal, 0.7, 1200},
                      SpeedCase{"external_1_3", stExternal, 1.3, 1200},
                      SpeedCase{"external_2_0", stExternal, 2.0, 1200}, SpeedCase{"audio_0_1", stAudio, 0.1, 2500},
                      SpeedCase{"audio_0_7", stAudio, 0.7, 1200}, SpeedCase{"audio_1_3", stAudio, 1.3, 1200},
                      SpeedCase{"audio_2_0", stAudio, 2.0, 1200}, SpeedCase{"video_1_3", stVideo, 1.3, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerSpeedLimits, ClampedAndKeptForLaterOpens)
{
    TFFPlayer player;
    player.SetPlaybackSpeed(5);
    EXPECT_DOUBLE_EQ(player.PlaybackSpeed(), 2.0);
    player.SetPlaybackSpeed(0);
    EXPECT_DOUBLE_EQ(player.PlaybackSpeed(), 0.1);
    player.SetPlaybackSpeed(1.7);
    auto panel = MakePanel(160, 90);
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
    EXPECT_DOUBLE_EQ(player.PlaybackSpeed(), 1.7);
    player.SetSyncType(stExternal);
    EXPECT_EQ(player.SyncType(), stExternal);
}

struct ThinCase {
    const char* name;
    int fps;
    double speed;
    int step;  // frames from one picture shown to the next
};

class PlayerThinning : public ::testing::TestWithParam<ThinCase> {};

// 60 pictures a second at most: a 60 fps recording at 2x shows every other frame, a
// 30 fps one at 2x and a 60 fps one at 1x show every frame.
TEST_P(PlayerThinning, ShowsEveryNthFrameEvenly)
{
    const ThinCase& c = GetParam();
    static QTemporaryDir dir;
    const QString file = dir.filePath(QString("thin%1.mp4").arg(c.fps));
    if (!QFile::exists(file)) {
        cardgen::TMediaSpec params;
        params.dSeconds = 5;
        params.iFps = c.fps;
        params.szFront = {320, 180};
        QString error;
        ASSERT_TRUE(cardgen::MakeMediaFile(file, params, &error)) << error.toStdString();
    }
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    player.SetSyncType(stExternal);
    player.SetPlaybackSpeed(c.speed);
    ASSERT_TRUE(OpenAndWait(player, file, panel.get()));
    // Every picture the view is given, from the second one on (the first after the
    // open is shown at once).
    std::map<int, int> steps;  // step -> count
    int last = ShownFrame(player);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500 && player.PlayState() == psPlay) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const int f = ShownFrame(player);
        if (f > last && last >= 0) ++steps[f - last];
        if (f >= 0) last = f;
    }
    int total = 0;
    std::string seen;
    for (const auto& [step, count] : steps) {
        total += count;
        seen += std::to_string(step) + ":" + std::to_string(count) + " ";
    }
    ASSERT_GT(total, 10) << seen;
    // Never a picture the thinning leaves out; the step it keeps is the usual one (a
    // busy machine adds longer steps: frames that came too late).
    EXPECT_EQ(steps.begin()->first, c.step) << "steps seen (step:count): " << seen;
    int usual = steps.begin()->first;
    for (const auto& [step, count] : steps)
        if (count > steps.at(usual)) usual = step;
    EXPECT_EQ(usual, c.step) << "steps seen (step:count): " << seen;
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayerThinning,
                         ::testing::Values(ThinCase{"fps60_at_2", 60, 2.0, 2}, ThinCase{"fps30_at_2", 30, 2.0, 1},
                                           ThinCase{"fps60_at_1", 60, 1.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerScale, TwoTapsOnlyWhenShrunkPastHalfBothWays)
{
    struct {
        int iw, ih, ow, oh;
        const char* flags;
    } cases[] = {{3840, 2160, 700, 393, "fast_bilinear"}, {2560, 1440, 700, 393, "fast_bilinear"},
                 {1920, 1080, 487, 273, "fast_bilinear"}, {640, 360, 320, 180, "bilinear"},
                 {1920, 1080, 1920, 1080, "bilinear"},    {640, 360, 1280, 720, "bilinear"},
                 {3840, 2160, 1920, 300, "bilinear"},     {3840, 2160, 0, 0, "bilinear"}};
    for (const auto& c : cases)
        EXPECT_STREQ(player::ViewScaleFlags(c.iw, c.ih, c.ow, c.oh), c.flags)
            << c.iw << "x" << c.ih << " to " << c.ow << "x" << c.oh;
}

TEST(PlayerScale, ScaledWidthIsTheNextEvenOne)
{
    const int cases[][2] = {{487, 488}, {488, 488}, {1, 2}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(player::ScaledWidth(c[0]), c[1]) << c[0];
}

}  // namespace
