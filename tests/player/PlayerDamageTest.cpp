// Recordings whose data stops or is damaged part of the way: the player plays what
// the data holds, reports the end once (front player with sound and rear player
// without), and takes the next file normally. Data that stops coming without an end
// (a reader that hangs) is ended by the player's watchdog.
#include "Damage.h"
#include "PlayerTestUtil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr double kSeconds = 6;
constexpr double kJumpAt = 1.5;  // seconds

bool EncodesHevc()
{
    static const bool yes = [] {
        QProcess p;
        p.start(cardgen::FfmpegProgram(), {"-hide_banner", "-encoders"});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().contains("libx265");
    }();
    return yes;
}

// A good two-channel recording of kSeconds (front, sound, rear), made once per
// codec and container.
QString Source(const QString& codec, const QString& ext)
{
    static std::map<QString, QString> made;
    const QString key = codec + "." + ext;
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    cardgen::TMediaSpec params;
    params.dSeconds = kSeconds;
    params.szFront = {320, 180};
    params.szRear = {160, 90};
    params.strVideoCodec = codec;
    const QString path = Samples().strDir + "/good-" + codec + "." + ext;
    QString error;
    if (!cardgen::MakeMediaFile(path, params, &error)) ADD_FAILURE() << error.toStdString();
    return made[key] = path;
}

enum class TDamage { None, Cut, Overwritten, TimeJump };

struct DamageCase {
    const char* name;
    const char* codec;
    const char* ext;
    TDamage damage;
    bool rear;  // played as the rear channel: second video stream, no sound, external clock
};

QString MakeCase(const DamageCase& c)
{
    const QString source = Source(c.codec, c.ext);
    const QString path = Samples().strDir + "/" + c.name + "." + c.ext;
    QString error;
    bool ok = true;
    switch (c.rear && c.damage == TDamage::TimeJump ? TDamage::None : c.damage) {
    case TDamage::None: return source;
    case TDamage::Cut: ok = cardgen::WriteCutCopy(source, path, 0.5, &error); break;
    case TDamage::Overwritten: {
        cardgen::TDamageParams params;
        params.dFrom = 0.25;
        params.iRanges = 10;
        params.iSeed = 12;
        ok = cardgen::WriteOverwrittenCopy(source, path, params, &error);
        break;
    }
    case TDamage::TimeJump: ok = cardgen::WriteTimeJumpCopy(source, path, kJumpAt, 600, &error); break;
    }
    if (!ok) ADD_FAILURE() << error.toStdString();
    return path;
}

class PlayerDataEnd : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PlayerDataEnd, EndsOnceWhenTheDataEndsAndOpensTheNext)
{
    const DamageCase& c = GetParam();
    if (QString(c.codec) == "libx265" && !EncodesHevc()) GTEST_SKIP() << "the ffmpeg tool has no HEVC encoder";
    const QString file = MakeCase(c);
    auto panel = MakePanel(160, 90);
    TFFPlayer player;
    int opens = 0, failures = 0, ends = 0;
    qint64 last = -1;
    QElapsedTimer sinceLastPosition;
    qint64 endAfterLastPositionMs = -1;
    QObject::connect(&player, &TFFPlayer::OnFileOpen, [&] {
        ++opens;
        if (c.rear) player.SetVideoStreamIndex(2);
    });
    QObject::connect(&player, &TFFPlayer::OnOpenFailed, [&] { ++failures; });
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64 pts) {
        last = pts;
        sinceLastPosition.start();
    });
    QObject::connect(&player, &TFFPlayer::OnEnd, [&] {
        if (++ends == 1 && sinceLastPosition.isValid()) endAfterLastPositionMs = sinceLastPosition.elapsed();
    });
    if (c.rear) {
        player.SetDisableAudio(true);
        player.SetSyncType(stExternal);
    }
    player.SetPlaybackSpeed(2.0);
    ASSERT_TRUE(player.TryOpen(file, panel.get(), false));
    ASSERT_TRUE(WaitUntil([&] { return ends > 0 || failures > 0; }, static_cast<int>(kSeconds / 2 * 1000) + 10000))
        << "no end report; last position " << last << ", state " << player.PlayState();
    ASSERT_EQ(failures, 0) << player.LastError().toStdString();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(player.PlayState(), psEnd);
    if (c.rear) {
        EXPECT_EQ(player.VideoStreamIndex(), 2);
    }
    // The end comes soon after the last picture, however the data ended.
    EXPECT_GE(endAfterLastPositionMs, 0);
    EXPECT_LT(endAfterLastPositionMs, 5000);
    // The picture goes as far as the data: a cut file to about where it was cut
    // (half of the data), a damaged one through the damage to about its end, also
    // when the front picture's timestamps leap ten minutes ahead part of the way.
    const qint64 duration = static_cast<qint64>(kSeconds * 1000000);
    if (c.damage == TDamage::Cut) {
        EXPECT_GT(last, duration / 2 - 1500000);
        EXPECT_LT(last, duration / 2 + 1000000);
    } else {
        EXPECT_GT(last, duration - 1500000);
        EXPECT_LE(last, duration);
    }
    Pump(500);
    EXPECT_EQ(ends, 1);

    // The next open plays.
    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
    const int first = ShownFrame(player);
    EXPECT_EQ(player.PlayState(), psPlay);
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) > first + 5; }, 3000));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(ends, 1);
    player.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerDataEnd,
    ::testing::Values(DamageCase{"whole_h264_mov", "libx264", "mov", TDamage::None, false},
                      DamageCase{"whole_h264_mov_rear", "libx264", "mov", TDamage::None, true},
                      DamageCase{"cut_h264_avi", "libx264", "avi", TDamage::Cut, false},
                      DamageCase{"cut_h264_mov", "libx264", "mov", TDamage::Cut, false},
                      DamageCase{"cut_hevc_mov", "libx265", "mov", TDamage::Cut, false},
                      DamageCase{"cut_hevc_mov_rear", "libx265", "mov", TDamage::Cut, true},
                      DamageCase{"overwritten_h264_mov", "libx264", "mov", TDamage::Overwritten, false},
                      DamageCase{"overwritten_hevc_mov", "libx265", "mov", TDamage::Overwritten, false},
                      DamageCase{"overwritten_hevc_mov_rear", "libx265", "mov", TDamage::Overwritten, true},
                      DamageCase{"time_jump_h264_mov", "libx264", "mov", TDamage::TimeJump, false},
                      DamageCase{"time_jump_hevc_mov", "libx265", "mov", TDamage::TimeJump, false},
                      DamageCase{"time_jump_hevc_mov_rear", "libx265", "mov", TDamage::TimeJump, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Half of a recording arrives through a pipe, then nothing more, and the pipe stays
// open: the reader waits inside its read, as on a card that stops answering. The
// picture stops; the watchdog ends the file 3 s after the clock has passed the last
// picture; the next file plays.
TEST(PlayerDataStall, WatchdogEndsAFileWhoseDataStopsComing)
{
    QFile in(Source("libx264", "avi"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const QString fifo = Samples().strDir + "/stalled.avi";
    const QByteArray fifoName = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(fifoName.constData(), 0600), 0);
    // Read-write, so opening does not wait for the player; writes wait for room
    // without blocking, so the writer always sees the release.
    const int fd = ::open(fifoName.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::atomic<bool> release{false};
    std::thread writer([&] {
        const char* p = data.constData();
        qsizetype left = data.size() / 2;
        while (left > 0 && !release.load()) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, 4096)));
            if (n > 0) {
                p += n;
                left -= n;
            } else {
                pollfd w{fd, POLLOUT, 0};
                ::poll(&w, 1, 50);
            }
        }
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(fd);  // the player's read sees the end of the pipe
    });

    auto panel = MakePanel(160, 90);
    TFFPlayer player;
    int ends = 0, failures = 0;
    qint64 last = -1;
    QElapsedTimer sinceLastPosition;
    qint64 endAfterLastPositionMs = -1;
    QObject::connect(&player, &TFFPlayer::OnOpenFailed, [&] { ++failures; });
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](qint64 pts) {
        last = pts;
        sinceLastPosition.start();
    });
    QObject::connect(&player, &TFFPlayer::OnEnd, [&] {
        if (++ends == 1 && sinceLastPosition.isValid()) endAfterLastPositionMs = sinceLastPosition.elapsed();
    });
    player.SetPlaybackSpeed(2.0);
    player.TryOpen(fifo, panel.get(), false);
    const bool ended = WaitUntil([&] { return ends > 0 || failures > 0; }, 20000);
    const TPlayState state = player.PlayState();
    release.store(true);
    writer.join();
    ASSERT_TRUE(ended) << "no end report; last position " << last << ", state " << state;
    ASSERT_EQ(failures, 0) << player.LastError().toStdString();
    EXPECT_EQ(state, psEnd);
    EXPECT_GT(last, 500000) << "the data that came was played";
    EXPECT_LT(last, static_cast<qint64>(kSeconds * 1000000 * 0.75));
    // Not before the watchdog's 3 s, and not long after.
    EXPECT_GE(endAfterLastPositionMs, 2500);
    EXPECT_LT(endAfterLastPositionMs, 6000);

    ASSERT_TRUE(OpenAndWait(player, Samples().strMp4, panel.get()));
    EXPECT_EQ(player.PlayState(), psPlay);
    EXPECT_EQ(ends, 1);
    player.Stop(true);
}

}  // namespace
