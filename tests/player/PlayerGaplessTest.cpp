// Gapless follow-on: a preloaded file takes over at the end of the playing one
// without a pause, its frames going on from the last of the file before.
#include "PlayerTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr int kFps = 25;
constexpr double kSeconds = 2.0;
constexpr int64_t kFrameUs = 1000000 / kFps;
// The presenter's timer wakes within a millisecond or two of a picture's time:
// one frame time and this slack is the pace of the pictures inside a file on an
// idle machine.
constexpr int64_t kTimerSlackUs = 4000;

// Three 2 s recordings of one drive: frame numbers 0..49, 50..99, 100..149.
const QStringList& Chain()
{
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList out;
        for (int i = 0; i < 3; ++i) {
            cardgen::TMediaSpec params;
            params.dSeconds = kSeconds;
            params.iFps = kFps;
            params.szFront = {320, 180};
            params.iFirstFrame = i * static_cast<int>(kSeconds * kFps);
            const QString path = dir.path() + QString("/part%1A.mp4").arg(i);
            QString error;
            if (!cardgen::MakeMediaFile(path, params, &error)) ADD_FAILURE() << error.toStdString();
            out << path;
        }
        return out;
    }();
    return files;
}

struct TShown {
    uint64_t file;
    int64_t wall;
    int frame;
};

// Plays the chain at `speed`, preloading each next file when one starts; returns
// the pictures shown (frame number from the view) and counts the reports.
struct TChainRun {
    std::vector<TShown> shown;
    QStringList nextFiles;
    int ends = 0;
    int opens = 0;
};

TChainRun PlayChain(double speed)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    player.SetPlaybackSpeed(speed);
    TChainRun run;
    int next = 1;
    QObject::connect(&player, &TFFPlayer::OnFileOpen, [&](qint64, int, int, int, int) {
        ++run.opens;
        player.Preload(Chain()[next++]);
    });
    QObject::connect(&player, &TFFPlayer::OnNextFile, [&](const QString& file, qint64 duration) {
        run.nextFiles << file;
        EXPECT_GT(duration, 1500000);
        EXPECT_EQ(player.FileName(), file);
        if (next < Chain().size()) player.Preload(Chain()[next++]);
    });
    QObject::connect(&player, &TFFPlayer::OnEnd, [&] { ++run.ends; });
    player.SetPresentLog(true);
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64) {
        const auto log = player.PresentLog();
        if (!log.empty()) run.shown.push_back(TShown{log.back().iFile, log.back().iWallUs, ShownFrame(player)});
    });
    EXPECT_TRUE(player.TryOpen(Chain()[0], panel.get(), false));
    EXPECT_TRUE(WaitUntil([&] { return run.ends > 0; }, static_cast<int>(3 * kSeconds / speed * 1000) + 15000));
    return run;
}

class PlayerGapless : public ::testing::TestWithParam<double> {};

TEST_P(PlayerGapless, NextFileFollowsWithinOneFrameTime)
{
    const double speed = GetParam();
    const TChainRun run = PlayChain(speed);
    EXPECT_EQ(run.opens, 1) << "the follow-on files are not opened again";
    ASSERT_EQ(run.nextFiles, (QStringList{Chain()[1], Chain()[2]}));
    EXPECT_EQ(run.ends, 1) << "only the last file's end is reported";

    // At every file boundary: the first picture of the next file is the frame
    // after the last of the file before, and it keeps the pace of the pictures
    // inside the files: within one frame time (and the timer's slack) of it, or
    // within the longest wait between two pictures of one file in this run, when
    // the machine held the player up that long anyway.
    const int64_t frameWall = static_cast<int64_t>(kFrameUs / speed);
    int64_t worstInside = 0;
    for (size_t i = 1; i < run.shown.size(); ++i)
        if (run.shown[i].file == run.shown[i - 1].file)
            worstInside = std::max(worstInside, run.shown[i].wall - run.shown[i - 1].wall);
    int boundaries = 0;
    for (size_t i = 1; i < run.shown.size(); ++i) {
        if (run.shown[i].file == run.shown[i - 1].file) continue;
        ++boundaries;
        const int64_t gap = run.shown[i].wall - run.shown[i - 1].wall;
        SCOPED_TRACE("boundary " + std::to_string(boundaries) + ", gap " + std::to_string(gap) +
                     " us, inside a file at most " + std::to_string(worstInside) + " us");
        EXPECT_EQ(run.shown[i].frame, run.shown[i - 1].frame + 1);
        EXPECT_EQ(run.shown[i].frame, boundaries * static_cast<int>(kSeconds * kFps));
        EXPECT_LE(gap, std::max(frameWall + kTimerSlackUs, worstInside));
        EXPECT_GE(gap, frameWall / 2) << "the last picture keeps its time";
    }
    EXPECT_EQ(boundaries, 2);
    ASSERT_FALSE(run.shown.empty());
    EXPECT_EQ(run.shown.back().frame, 3 * static_cast<int>(kSeconds * kFps) - 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerGapless, ::testing::Values(1.0, 2.0));

TEST(PlayerGaplessEdges, FailedPreloadEndsAsUsual)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    int ends = 0;
    int nexts = 0;
    QObject::connect(&player, &TFFPlayer::OnEnd, [&] { ++ends; });
    QObject::connect(&player, &TFFPlayer::OnNextFile, [&](const QString&, qint64) { ++nexts; });
    ASSERT_TRUE(OpenAndWait(player, Chain()[0], panel.get()));
    player.Preload(Chain()[0] + ".missing");
    EXPECT_EQ(player.PreloadedFile(), Chain()[0] + ".missing");
    ASSERT_TRUE(WaitUntil([&] { return ends > 0; }, 10000));
    EXPECT_EQ(nexts, 0);
    EXPECT_EQ(player.FileName(), Chain()[0]);
    EXPECT_EQ(player.PlayState(), psEnd);
    EXPECT_TRUE(player.PreloadedFile().isEmpty());
}

TEST(PlayerGaplessEdges, PreloadIsReadyAndDroppedByStopAndOpen)
{
    auto panel = MakePanel(320, 180);
    TFFPlayer player;
    int nexts = 0;
    QObject::connect(&player, &TFFPlayer::OnNextFile, [&](const QString&, qint64) { ++nexts; });
    ASSERT_TRUE(OpenAndWait(player, Chain()[0], panel.get(), true));
    player.Preload(Chain()[1]);
    EXPECT_TRUE(WaitUntil([&] { return player.PreloadReady(); }, 5000));
    // Paused: the preloaded file waits however long the pause lasts.
    player.Seek(1900000, sfAccurate, true);
    Pump(300);
    EXPECT_EQ(player.FileName(), Chain()[0]);
    EXPECT_EQ(ShownFrame(player), 47);
    player.TryOpen(Chain()[2], panel.get(), false);
    EXPECT_TRUE(player.PreloadedFile().isEmpty());
    player.Preload(Chain()[1]);
    player.Stop(true);
    EXPECT_TRUE(player.PreloadedFile().isEmpty());
    Pump(200);
    EXPECT_EQ(nexts, 0);
}

}  // namespace
