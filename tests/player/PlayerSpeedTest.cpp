// Playback speed: the shown frames advance with the wall clock times the speed, on
// the external clock and on the sound's clock; a speed set on an open player
// applies at once.
#include "PlayerTestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerSpeed,
                         ::testing::Values(SpeedCase{"external_0_1", stExternal, 0.1, 2500},
                                           SpeedCase{"external_0_7", stExternal, 0.7, 1200},
                                           SpeedCase{"external_1_3", stExternal, 1.3, 1200},
                                           SpeedCase{"external_2_0", stExternal, 2.0, 1200},
                                           SpeedCase{"audio_0_1", stAudio, 0.1, 2500},
                                           SpeedCase{"audio_0_7", stAudio, 0.7, 1200},
                                           SpeedCase{"audio_1_3", stAudio, 1.3, 1200},
                                           SpeedCase{"audio_2_0", stAudio, 2.0, 1200},
                                           SpeedCase{"video_1_3", stVideo, 1.3, 1200}),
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

} // namespace
