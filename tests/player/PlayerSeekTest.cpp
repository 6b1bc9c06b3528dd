// Accurate seeking (the frame at the target is shown), and two players on the two
// video streams of one file staying within one frame of each other.
#include "PlayerTestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Start of frame n in whole µs (rounded to nearest, as the player counts).
qint64 FrameStart(int n) { return (static_cast<qint64>(n) * 1000000 + 15) / 30; }

// Frame whose display interval holds `pts`.
int FrameAt(qint64 pts)
{
    int n = static_cast<int>(pts * 30 / 1000000);
    while (FrameStart(n + 1) <= pts) ++n;
    return n;
}

class PlayerSeekPaused : public ::testing::TestWithParam<qint64> {};

TEST_P(PlayerSeekPaused, ShowsTheFrameAtTheTarget)
{
    const qint64 target = GetParam();
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get(), true));
    qint64 reported = -1;
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64 pts) { reported = pts; });
    ASSERT_TRUE(player.Seek(target, sfAccurate, true));
    const int expected = std::min(FrameAt(target), 359);
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) == expected; }, 3000))
        << "shown " << ShownFrame(player) << ", expected " << expected;
    if (target >= 11990000) EXPECT_TRUE(WaitUntil([&] { return player.PlayState() == psEnd; }, 2000));
    else EXPECT_EQ(player.PlayState(), psPause);
    if (expected > 0) {
        EXPECT_EQ(reported, FrameStart(expected));
    }
    Pump(200);
    EXPECT_EQ(ShownFrame(player), expected) << "a paused player stays on the target";
}

// Key frames are one second apart: targets on, just after and between them, and
// the very end.
INSTANTIATE_TEST_SUITE_P(Targets, PlayerSeekPaused,
                         ::testing::Values(0, 1000000, 1010000, 2533333, 4966667, 7999999, 10500000, 11990000,
                                           12000000));

TEST(PlayerSeek, WhilePlayingLandsOnTargetThenGoesOn)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    player.SetSyncType(stExternal);
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    const qint64 targets[] = {6500000, 2100000, 9000000, 300000};
    for (qint64 target : targets) {
        int firstShown = -1;
        auto c = QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64) {
            if (firstShown < 0) firstShown = ShownFrame(player);
        });
        player.Seek(target);
        ASSERT_TRUE(WaitUntil([&] { return firstShown >= 0; }, 3000));
        QObject::disconnect(c);
        EXPECT_EQ(firstShown, FrameAt(target)) << "target " << target;
        ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) > FrameAt(target) + 5; }, 3000));
        EXPECT_EQ(player.PlayState(), psPlay);
    }
}

TEST(PlayerSeek, KeyFrameSeekShowsKeyFrameBefore)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get(), true));
    player.Seek(3700000, sfKeyFrame, true);
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) == 90; }, 3000)) << ShownFrame(player);
}

// The main window's way to play one file with two video streams: the front player
// opens it with sound, the rear player opens it without, and when the front reports
// the file open, the rear picks stream 2 and goes to the front's time.
struct TwoPlayers {
    std::unique_ptr<QWidget> frontPanel = MakePanel(320, 180);
    std::unique_ptr<QWidget> rearPanel = MakePanel(240, 135);
    TFFPlayer front;
    TFFPlayer rear;

    bool Open(const QString& file)
    {
        bool opened = false;
        QObject::connect(&front, &TFFPlayer::OnFileOpen, [&] {
            rear.SetVideoStreamIndex(2);
            rear.Seek(front.CurrentTime());
            opened = true;
        });
        front.SetSyncType(stExternal);
        rear.SetSyncType(stExternal);
        rear.SetDisableAudio(true);
        front.TryOpen(file, frontPanel.get(), false);
        rear.TryOpen(file, rearPanel.get(), false);
        return WaitUntil([&] { return opened && ShownFrame(front) >= 0 && ShownFrame(rear) >= 0; }, 5000);
    }
};

TEST(PlayerSync, TwoPlayersOnOneFileStayWithinOneFrame)
{
    TwoPlayers p;
    ASSERT_TRUE(p.Open(Samples().strTwoAvi));
    EXPECT_EQ(p.rear.VideoStreamIndex(), 2);
    EXPECT_EQ(p.rear.AudioStreamIndex(), -1);
    int samples = 0, worst = 0;
    std::string apart;  // the samples more than a frame apart
    auto check = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            Pump(50);
            const int f = ShownFrame(p.front);
            const int r = ShownFrame(p.rear);
            ASSERT_GE(f, 0);
            ASSERT_GE(r, 0);
            worst = std::max(worst, std::abs(f - r));
            if (std::abs(f - r) > 1) apart += std::to_string(f) + "/" + std::to_string(r) + " ";
            ++samples;
        }
    };
    Pump(300);
    check(4000);
    // Seeks go to both players, front first, as the timeline sends them.
    const qint64 targets[] = {8000000, 1500000};
    for (qint64 target : targets) {
        p.front.Seek(target);
        p.rear.Seek(target);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return ShownFrame(p.front) >= FrameAt(target) && ShownFrame(p.front) < FrameAt(target) + 30 &&
                       ShownFrame(p.rear) >= FrameAt(target) && ShownFrame(p.rear) < FrameAt(target) + 30;
            },
            3000));
        check(3000);
    }
    EXPECT_GT(samples, 100);
    EXPECT_LE(worst, 1) << "front and rear more than one frame apart (front/rear): " << apart;
}

TEST(PlayerSync, RearStreamChosenBeforeOpenIsUsedAtOpen)
{
    auto panel = MakePanel(240, 135);
    TFFPlayer rear;
    rear.SetDisableAudio(true);
    rear.TryOpen(Samples().strNoAudioAvi, panel.get(), true);
    rear.SetVideoStreamIndex(1);  // still opening
    ASSERT_TRUE(WaitUntil([&] { return rear.VideoStreamIndex() == 1 && ShownFrame(rear) == 0; }, 5000));
    const QImage shown = rear.View()->CurrentImage();
    const QImage own = ReferenceFrame(Samples().strNoAudioAvi, 1, 0, 240, 135);
    const QImage other = ReferenceFrame(Samples().strNoAudioAvi, 0, 0, 240, 135);
    EXPECT_LT(MeanAbsDiff(shown, own) * 3, MeanAbsDiff(shown, other));
}

}  // namespace
