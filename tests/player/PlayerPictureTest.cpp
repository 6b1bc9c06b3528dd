// The picture: filter texts, runtime commands to "hue", vertical flip, unusable
// texts, the choice of video stream, and a view of odd width. Each shown picture is
// compared with the same frame put through the same filters by the ffmpeg tool.
#include "PlayerTestUtil.h"

#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr int kFrame = 75;             // its number pattern is not symmetric
constexpr qint64 kFramePts = 2500000;  // start of frame 75

// A paused player on frame 75 of the front stream.
struct PausedPlayer {
    std::unique_ptr<QWidget> panel = MakePanel(kW, kH);
    TFFPlayer player;
    bool Open(const QString& file = Samples().strTwoAvi)
    {
        return OpenAndWait(player, file, panel.get(), true) && player.Seek(kFramePts, sfAccurate, true) &&
               WaitUntil([&] { return ShownFrame(player) == kFrame; }, 3000);
    }
    QImage Shown() const { return player.View()->CurrentImage(); }
    // Waits until the view shows (nearly) `reference`.
    bool Shows(const QImage& reference)
    {
        return WaitUntil([&] { return MeanAbsDiff(Shown(), reference) < 2.0; }, 3000);
    }
};

// Every filter text the tests compare against on the front stream of the AVI,
// made in one run of the tool and kept.
// clang-format off
const QStringList kFrontTexts = {"", "hflip", "vflip", "hflip,vflip", "crop=1/3*in_w:1/3*in_h:0:0",
                                 "crop=1/3*in_w:1/3*in_h:534:431", "hue=b=2.5", "hue=s=0", "hue=b=0",
                                 "hue=H=1.57079637050629", "hue=b=1:s=0", "hue=b=1:H=1.57079637050629"};
// clang-format on

QImage Reference(const QString& filters, int stream = 0, const QString& file = Samples().strTwoAvi)
{
    static const QList<QImage> front = ReferenceFrames(Samples().strTwoAvi, 0, kFrame, kW, kH, kFrontTexts);
    QImage img;
    if (file == Samples().strTwoAvi && stream == 0 && kFrontTexts.contains(filters))
        img = front[kFrontTexts.indexOf(filters)];
    else img = ReferenceFrame(file, stream, kFrame, kW, kH, filters);
    EXPECT_FALSE(img.isNull()) << filters.toStdString();
    return img;
}

// The largest difference between the colour channels of any pixel below the
// number row: 0 for a grey picture.
int MaxChroma(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    int worst = 0;
    for (int y = rgb.height() / 8; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3)
            worst = std::max({worst, std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
    }
    return worst;
}

struct FilterCase {
    const char* name;
    const char* text;
    bool vflip;
    const char* reference;  // the same picture as ffmpeg filters
};

class PlayerFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PlayerFilters, ShowTheFilteredFrame)
{
    const FilterCase& c = GetParam();
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    const QImage plain = p.Shown();
    EXPECT_LT(MeanAbsDiff(plain, Reference(QString())), 2.0);
    p.player.SetVideoFilters(c.text);
    p.player.SetVerticalFlip(c.vflip);
    const QImage expected = Reference(c.reference);
    ASSERT_TRUE(p.Shows(expected)) << "differs by " << MeanAbsDiff(p.Shown(), expected);
    EXPECT_GT(MeanAbsDiff(p.Shown(), plain), 10.0) << "the filter must change the picture";
    EXPECT_TRUE(p.player.LastFilterError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlayerFilters,
    ::testing::Values(FilterCase{"hflip", "hflip", false, "hflip"}, FilterCase{"vflip", "", true, "vflip"},
                      FilterCase{"hflip_and_vflip", "hflip", true, "hflip,vflip"},
                      FilterCase{"crop", "crop=1/3*in_w:1/3*in_h:0:0", false, "crop=1/3*in_w:1/3*in_h:0:0"},
                      FilterCase{"crop_moved_inside", "crop=1/3*in_w:1/3*in_h:534:431", false,
                                 "crop=1/3*in_w:1/3*in_h:534:431"},
                      FilterCase{"brightness", "hue=b=2.5", false, "hue=b=2.5"},
                      FilterCase{"grey", "hue=s=0", false, "hue=s=0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerFilters, FlipsReadBackAsMirroredNumbers)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    p.player.SetVideoFilters("hflip");
    ASSERT_TRUE(WaitUntil([&] { return cardgen::DecodeFrameNumber(p.Shown().mirrored(true, false)) == kFrame; }, 3000));
    p.player.SetVideoFilters(QString());
    p.player.SetVerticalFlip(true);
    ASSERT_TRUE(WaitUntil([&] { return cardgen::DecodeFrameNumber(p.Shown().mirrored(false, true)) == kFrame; }, 3000));
}

TEST(PlayerFilters, HueCommandsTakeEffectAndSurviveRebuild)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    p.player.SetVideoFilters("hue=b=0");
    ASSERT_TRUE(p.Shows(Reference("hue=b=0")));
    p.player.SendVideoFilterCommand("hue", "H", "1.57079637050629");
    ASSERT_TRUE(p.Shows(Reference("hue=H=1.57079637050629")));
    p.player.SendVideoFilterCommand("hue", "s", "0");
    ASSERT_TRUE(p.Shows(Reference("hue=s=0")));
    EXPECT_LT(MaxChroma(p.Shown()), 12);
    // A new text rebuilds the graph; the last saturation and hue stay in force.
    p.player.SetVideoFilters("hue=b=1");
    ASSERT_TRUE(p.Shows(Reference("hue=b=1:s=0")));
    p.player.SendVideoFilterCommand("hue", "s", "1");
    ASSERT_TRUE(p.Shows(Reference("hue=b=1:H=1.57079637050629")));
    // Without a "hue" filter the commands change nothing.
    p.player.SetVideoFilters(QString());
    ASSERT_TRUE(p.Shows(Reference(QString())));
}

TEST(PlayerFilters, CommandWhilePlayingChangesLaterFrames)
{
    auto panel = MakePanel(kW, kH);
    TFFPlayer player;
    player.SetVideoFilters("hue=b=0");
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get()));
    Pump(200);
    EXPECT_GT(MaxChroma(player.View()->CurrentImage()), 100);
    player.SendVideoFilterCommand("hue", "s", "0");
    ASSERT_TRUE(WaitUntil([&] { return MaxChroma(player.View()->CurrentImage()) < 12; }, 2000));
    EXPECT_EQ(player.PlayState(), psPlay);
}

TEST(PlayerFilters, UnusableTextLeavesPictureUnfilteredAndPlaying)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    const QImage plain = Reference(QString());
    const char* texts[] = {"nosuchfilter=1", "hue=b=", "crop=5000:5000", "[x]hflip[y];[z]vflip"};
    for (const char* text : texts) {
        p.player.SetVideoFilters("hflip");
        ASSERT_TRUE(p.Shows(Reference("hflip")));
        p.player.SetVideoFilters(text);
        ASSERT_TRUE(p.Shows(plain)) << text;
        EXPECT_FALSE(p.player.LastFilterError().isEmpty()) << text;
    }
    p.player.Resume();
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(p.player) > kFrame + 5; }, 3000));
}

TEST(PlayerFilters, SettingsStayForTheNextFile)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    p.player.SetVideoFilters("hflip");
    ASSERT_TRUE(OpenAndWait(p.player, Samples().strMov, p.panel.get(), true));
    ASSERT_TRUE(p.player.Seek(kFramePts, sfAccurate, true));
    ASSERT_TRUE(p.Shows(Reference("hflip", 0, Samples().strMov)));
    EXPECT_EQ(p.player.VideoFilters(), QString("hflip"));
}

TEST(PlayerPicture, AnOddWidthViewIsPaintedPixelForPixelFromAPictureAColumnWider)
{
    auto panel = MakePanel(kW + 1, kH);
    TFFPlayer player;
    ASSERT_TRUE(OpenAndWait(player, Samples().strTwoAvi, panel.get(), true));
    ASSERT_TRUE(player.Seek(kFramePts, sfAccurate, true));
    ASSERT_TRUE(WaitUntil([&] { return ShownFrame(player) == kFrame; }, 3000));
    const QImage shown = player.View()->CurrentImage();
    ASSERT_EQ(shown.size(), QSize(kW + 2, kH));
    EXPECT_LT(MeanAbsDiff(shown, ReferenceFrame(Samples().strTwoAvi, 0, kFrame, kW + 2, kH)), 2.0);
    const QImage painted = player.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), QSize(kW + 1, kH));
    EXPECT_EQ(painted, shown.copy(0, 0, kW + 1, kH).convertToFormat(QImage::Format_RGB32));
}

TEST(PlayerStreams, SwitchingTheVideoStreamOfAnOpenPlayer)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    const QImage front = Reference(QString(), 0);
    const QImage rear = Reference(QString(), 2);
    ASSERT_GT(MeanAbsDiff(front, rear), 20.0) << "the channels must look different";
    EXPECT_TRUE(p.Shows(front));
    p.player.SetVideoStreamIndex(2);
    ASSERT_TRUE(p.Shows(rear));
    EXPECT_EQ(p.player.VideoStreamIndex(), 2);
    EXPECT_EQ(ShownFrame(p.player), kFrame) << "the switch keeps the position";
    p.player.SetVideoStreamIndex(1);  // the audio stream: ignored
    p.player.SetVideoStreamIndex(7);  // no such stream: ignored
    Pump(300);
    EXPECT_EQ(p.player.VideoStreamIndex(), 2);
    p.player.SetVideoStreamIndex(0);
    ASSERT_TRUE(p.Shows(front));
    p.player.SetAudioStreamIndex(0);  // a video stream: ignored
    Pump(100);
    EXPECT_EQ(p.player.AudioStreamIndex(), 1);
}

TEST(PlayerStreams, SwitchFollowedBySeekLandsOnTheSeekTarget)
{
    // The viewer's rear player may already be open when the front reports: it then
    // gets a stream switch and a seek right after each other.
    PausedPlayer p;
    ASSERT_TRUE(p.Open());
    p.player.SetVideoStreamIndex(2);
    p.player.Seek(5000000);
    ASSERT_TRUE(p.Shows(ReferenceFrame(Samples().strTwoAvi, 2, 150, kW, kH)));
    EXPECT_EQ(ShownFrame(p.player), 150);
}

TEST(PlayerStreams, FileWithoutSoundShowsStreamOne)
{
    PausedPlayer p;
    ASSERT_TRUE(p.Open(Samples().strNoAudioAvi));
    EXPECT_EQ(p.player.AudioStreamIndex(), -1);
    p.player.SetVideoStreamIndex(1);
    ASSERT_TRUE(p.Shows(Reference(QString(), 1, Samples().strNoAudioAvi)));
}

}  // namespace
