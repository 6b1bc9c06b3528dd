// The recordings of cameras sold today: a 4K HEVC front with a 1080p rear, as one
// two-stream MOV (rear in H.264) and as an MP4 pair (rear file in HEVC). Front and
// rear play in step through the real players: the frame numbers the two views show
// stay within one frame after the open and after seeks forward and back, and within
// two at twice the speed, which a shared machine may not decode in real time.
#include "PlayerTestUtil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr int kFps = 30;
constexpr double kSeconds = 3;
constexpr double kSpeed = 0.1;

int FrameAt(qint64 pts) { return static_cast<int>(pts * kFps / 1000000); }

// Files made once for the suite: 4K HEVC is slow to encode, so they are short and use
// the fastest preset.
struct T4kSamples {
    QTemporaryDir dir;
    QString strMov;       // 3840x2160 HEVC front, sound, 1920x1080 H.264 rear
    QString strFrontMp4;  // 3840x2160 HEVC with sound
    QString strRearMp4;   // 1920x1080 HEVC with sound
    QString strLongMov;   // as strMov, 8 s
    QString strError;
};

const T4kSamples& Samples4k()
{
    static T4kSamples s;
    static const bool made = [] {
        cardgen::TMediaSpec front;
        front.dSeconds = kSeconds;
        front.iFps = kFps;
        front.szFront = {3840, 2160};
        front.strVideoCodec = "libx265";
        front.strPreset = "ultrafast";
        cardgen::TMediaSpec mov = front;
        mov.szRear = {1920, 1080};
        mov.strRearCodec = "libx264";
        cardgen::TMediaSpec rear = front;
        rear.szFront = {1920, 1080};
        rear.strFrontName = "REAR";
        rear.iFrontMark = 1;
        s.strMov = s.dir.filePath("FILE240522-123456.MOV");
        s.strFrontMp4 = s.dir.filePath("2024_0522_123500_001A.MP4");
        s.strRearMp4 = s.dir.filePath("2024_0522_123500_002B.MP4");
        s.strLongMov = s.dir.filePath("FILE240522-123600.MOV");
        cardgen::TMediaSpec longMov = mov;
        longMov.dSeconds = 8;
        return cardgen::MakeMediaFile(s.strMov, mov, &s.strError) &&
               cardgen::MakeMediaFile(s.strFrontMp4, front, &s.strError) &&
               cardgen::MakeMediaFile(s.strRearMp4, rear, &s.strError) &&
               cardgen::MakeMediaFile(s.strLongMov, longMov, &s.strError);
    }();
    (void)made;
    return s;
}

struct SyncCase {
    const char* name;
    bool pair;  // an MP4 pair; else the rear is the MOV's second video stream
};

class Player4kSync : public ::testing::TestWithParam<SyncCase> {};

// Opens as the main window does: the front with sound, the rear without on the same
// external clock, the two starting together; a two-stream file's rear picks stream 2
// as it opens and the front's time once the front reports the file open.
TEST_P(Player4kSync, FrontAndRearWithinOneFrameAfterOpenAndSeeks)
{
    const T4kSamples& s = Samples4k();
    ASSERT_TRUE(s.strError.isEmpty()) << s.strError.toStdString();
    const bool pair = GetParam().pair;
    auto frontPanel = MakePanel(700, 393);
    auto rearPanel = MakePanel(487, 273);
    TFFPlayer front;
    TFFPlayer rear;
    bool opened = false;
    front.StartTogetherWith(rear);
    QObject::connect(&front, &TFFPlayer::OnFileOpen, [&] {
        if (!pair) rear.Seek(front.CurrentTime());
        opened = true;
    });
    front.SetSyncType(stExternal);
    rear.SetSyncType(stExternal);
    // Whether the machine decodes 4K in real time is the benchmark's question (the test
    // machine is shared); keeping in step works the same at every speed.
    front.SetPlaybackSpeed(kSpeed);
    rear.SetPlaybackSpeed(kSpeed);
    rear.SetDisableAudio(true);
    ASSERT_TRUE(front.TryOpen(pair ? s.strFrontMp4 : s.strMov, frontPanel.get(), false));
    ASSERT_TRUE(rear.TryOpen(pair ? s.strRearMp4 : s.strMov, rearPanel.get(), false));
    if (!pair) rear.SetVideoStreamIndex(2);
    ASSERT_TRUE(WaitUntil([&] { return opened && ShownFrame(front) >= 0 && ShownFrame(rear) >= 0; }, 5000));
    EXPECT_EQ(rear.VideoStreamIndex(), pair ? 0 : 2);

    int samples = 0, worst = 0;
    std::string apart;  // the samples more than a frame apart (front/rear)
    auto check = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            Pump(40);
            const int f = ShownFrame(front);
            const int r = ShownFrame(rear);
            ASSERT_GE(f, 0);
            ASSERT_GE(r, 0);
            worst = std::max(worst, std::abs(f - r));
            if (std::abs(f - r) > 1) apart += std::to_string(f) + "/" + std::to_string(r) + " ";
            ++samples;
        }
    };
    // The front's 4K pictures take far longer to decode than the rear's: the clocks
    // hold until both have theirs, so the two are in step from the first pictures on.
    check(2000);
    // The timeline sends a seek to both players, front first. Forward past a key
    // frame, then back before the first one.
    for (qint64 target : {qint64(2100000), qint64(400000)}) {
        front.Seek(target);
        rear.Seek(target);
        ASSERT_TRUE(WaitUntil(
            [&] {
                const int f = ShownFrame(front), r = ShownFrame(rear);
                return f >= FrameAt(target) && f < FrameAt(target) + 10 && r >= FrameAt(target) &&
                       r < FrameAt(target) + 10;
            },
            8000))
            << "seek to " << target << ": front " << ShownFrame(front) << ", rear " << ShownFrame(rear);
        check(1500);
    }
    EXPECT_GT(samples, 40);
    EXPECT_LE(worst, 1) << "front and rear more than one frame apart: " << apart;
}

// At 2x the 4K front asks for 60 pictures a second. However fast the machine, the
// channels show one moment: a front that cannot keep up holds the rear's clock back
// with its own, through five seconds of the recording and again after a seek back.
TEST(Player4kSyncAt2x, FrontAndRearWithinTwoFramesAfterFiveSecondsAndASeek)
{
    const T4kSamples& s = Samples4k();
    ASSERT_TRUE(s.strError.isEmpty()) << s.strError.toStdString();
    auto frontPanel = MakePanel(700, 393);
    auto rearPanel = MakePanel(487, 273);
    TFFPlayer front;
    TFFPlayer rear;
    front.StartTogetherWith(rear);
    QObject::connect(&front, &TFFPlayer::OnFileOpen, [&] { rear.Seek(front.CurrentTime()); });
    for (TFFPlayer* p : {&front, &rear}) {
        p->SetSyncType(stExternal);
        p->SetPlaybackSpeed(2.0);
    }
    rear.SetDisableAudio(true);
    ASSERT_TRUE(front.TryOpen(s.strLongMov, frontPanel.get(), false));
    ASSERT_TRUE(rear.TryOpen(s.strLongMov, rearPanel.get(), false));
    rear.SetVideoStreamIndex(2);

    int worst = 0, samples = 0;
    std::string apart;
    // Samples the two views at every turn of the event loop until the front's
    // clock passes `untilUs`.
    auto playTo = [&](qint64 untilUs) {
        return WaitUntil(
            [&] {
                const int f = ShownFrame(front), r = ShownFrame(rear);
                if (f >= 0 && r >= 0 && front.PlayState() == psPlay && rear.PlayState() == psPlay) {
                    worst = std::max(worst, std::abs(f - r));
                    if (std::abs(f - r) > 2 && apart.size() < 200)
                        apart += std::to_string(f) + "/" + std::to_string(r) + " ";
                    ++samples;
                }
                return front.CurrentTime() >= untilUs;
            },
            30000);
    };
    ASSERT_TRUE(playTo(5000000)) << "at " << front.CurrentTime();
    front.Seek(1000000);
    rear.Seek(1000000);
    ASSERT_TRUE(
        WaitUntil([&] { return ShownFrame(front) >= FrameAt(1000000) && ShownFrame(front) < FrameAt(1500000); }, 8000));
    ASSERT_TRUE(playTo(6000000)) << "at " << front.CurrentTime();
    EXPECT_GT(samples, 50);
    EXPECT_LE(worst, 2) << "front and rear more than two frames apart: " << apart;
}

INSTANTIATE_TEST_SUITE_P(Recordings, Player4kSync,
                         ::testing::Values(SyncCase{"hevc_4k_mov_h264_rear", false},
                                           SyncCase{"hevc_4k_mp4_pair_hevc_rear", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
