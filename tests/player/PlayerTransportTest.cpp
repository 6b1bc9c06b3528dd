// Playing, pausing, resuming, stopping; position reports; the end of a file; and
// calls into the player from its own report handlers.
#include "PlayerTestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Collects the reported times while 1.5 s play, about 45 frames at 30 fps; asking for more than 20
// leaves room for a slow start or a busy machine.
TEST(PlayerTransport, PositionReportsComeInOrderEveryFrame)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    std::vector<qint64> reports;
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64 pts) { reports.push_back(pts); });
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    Pump(1500);
    player.Stop(true);
    const size_t count = reports.size();
    // Events keep running after the stop, so a report still queued would be delivered here and
    // change the count.
    Pump(100);
    EXPECT_EQ(reports.size(), count) << "no report after Stop";
    ASSERT_GT(reports.size(), 20u);
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GT(reports[i], reports[i - 1]);
        // A frame lasts 33,333 µs: every frame moves the position by more than
        // 30,000 µs, so each one is reported; a gap of three frames is the most
        // a busy machine may skip.
        EXPECT_LE(reports[i] - reports[i - 1], 100000);
    }
}

TEST(PlayerTransport, PauseHoldsPictureAndClockResumeGoesOn)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    Pump(300);
    player.Pause();
    EXPECT_EQ(player.PlayState(), psPause);
    Pump(100);
    // Picture and time are read 100 ms after the pause, so the comparison starts from a settled
    // state; the clock must then stand exactly still for 400 ms.
    const int frame = ShownFrame(player);
    const qint64 time = player.CurrentTime();
    Pump(400);
    EXPECT_EQ(ShownFrame(player), frame);
    EXPECT_EQ(player.CurrentTime(), time);
    player.Pause();  // no effect when paused
    EXPECT_EQ(player.PlayState(), psPause);

    player.TogglePause();
    EXPECT_EQ(player.PlayState(), psPlay);
    // More than five frames on, about 200 ms of playing, so one late picture cannot pass for a
    // resume.
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) > frame + 5; }, 3000));
    player.TogglePause();
    EXPECT_EQ(player.PlayState(), psPause);
    player.Resume();
    EXPECT_EQ(player.PlayState(), psPlay);

    QElapsedTimer stopTimer;
    stopTimer.start();
    player.Stop(true);
    EXPECT_LT(stopTimer.elapsed(), 2000) << "Stop(true) must not hang";
    EXPECT_EQ(player.PlayState(), psStop);
    player.TogglePause();  // no effect on a closed player
    player.Pause();
    EXPECT_EQ(player.PlayState(), psStop);
    EXPECT_EQ(player.CurrentTime(), 0);
}

// OpenAndWait returns once a picture was shown, which must therefore happen while paused too. Had
// the player run on, 300 ms would have brought it to about frame 9.
TEST(PlayerTransport, OpenedPausedShowsFirstFrameAndWaits)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get(), true));
    EXPECT_EQ(player.PlayState(), psPause);
    Pump(300);
    EXPECT_EQ(ShownFrame(player), 0);
    player.TogglePause();
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) > 3; }, 3000));
}

TEST(PlayerTransport, EndShowsLastFrameAndReportsEnd)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    int ends = 0;
    qint64 last = 0;
    QObject::connect(&player, &TFFPlayer::OnEnd, [&] { ++ends; });
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64 pts) { last = pts; });
    player.SetPlaybackSpeed(2.0);
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
    ASSERT_TRUE(WaitUntil([&] { return ends > 0; }, 6000));
    EXPECT_EQ(player.PlayState(), psEnd);
    // 4 s at 30 fps are 120 frames, numbered from 0. Frame 119 starts at 3,966,667 µs, well inside
    // the half second allowed below.
    EXPECT_EQ(ShownFrame(player), 119);
    EXPECT_GE(last + 500000, player.Duration());
    // A seek after the end plays again.
    player.Seek(1000000);
    // The target of 1 s is frame 30. The upper bound matters: the old last picture, 119, is also
    // past 30 and would end the wait before the seek took effect.
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) >= 30 && ShownFrame(player) < 119; }, 3000));
    EXPECT_EQ(player.PlayState(), psPlay);
    Pump(200);
    // About 3 s of the file remain, 1.5 s at double speed, so a second end within these 200 ms
    // would be a false one.
    EXPECT_EQ(ends, 1);
}

TEST(PlayerTransport, StopAndReopenFromInsideReports)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    int opens = 0, positions = 0;
    QObject::connect(&player, &TFFPlayer::OnFileOpen, [&] {
        ++opens;
        // Only the first report re-opens; without the test each open would start another one.
        if (opens == 1) player.TryOpen(Samples().strMp4, panel.get(), false);  // re-open from the open report
    });
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64) {
        // The count runs on across both files and equals 5 once, so Stop is called from the
        // handler a single time. The final check shows that no sixth report follows.
        if (++positions == 5) player.Stop(true);  // stop from a position report
    });
    ASSERT_TRUE(player.TryOpen(Samples().strTwoAvi, panel.get(), false));
    ASSERT_TRUE(WaitUntil([&] { return player.PlayState() == psStop && positions >= 5; }, 5000));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(player.FileName(), QString());
    Pump(200);
    EXPECT_EQ(positions, 5);
}

TEST(PlayerTransport, HundredQuickOpenStopCycles)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    const QString files[] = {Samples().strTwoAvi, Samples().strMov, Samples().strMp4};
    for (int i = 0; i < 100; ++i) {
        player.TryOpen(files[i % 3], panel.get(), i % 4 == 0);
        if (i % 5 == 1) player.Seek(500000);
        // Gives 0 to 24 ms. At 0 Pump runs no events at all, so the stop follows the open
        // directly.
        Pump(i % 7 * 4);
        player.Stop(i % 2 == 0);
    }
    player.Stop(true);
    EXPECT_EQ(player.PlayState(), psStop);
    // The player must still open and show a file after all the cycles.
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
}

}  // namespace
