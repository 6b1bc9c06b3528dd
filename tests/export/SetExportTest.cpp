// Recordings of three to six cameras through the real ffmpeg tool: any of their
// channels in one clip (side by side, a grid, picture in picture), each picture
// in its place at one moment, on across the hand-over to the next recording;
// stills of any channel; the console's channel lists.
#include "CardFamilies.h"
#include "EvidenceArguments.h"
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "ExportFixture.h"
#include "MediaGen.h"
#include "Snapshot.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

using test::RunTool;
using test::WaitFor;

constexpr int kFps = 30;

// Two cards made once: three channels of the type-letter layout (front 320x180,
// rear and interior 256x144, 4 s), and a car's six cameras (256x192, two
// recordings of 2 s that follow each other).
struct SetCards {
    static SetCards& Get()
    {
        static SetCards cards;
        return cards;
    }
    QTemporaryDir dir;
    QString threeFront, threeRear, threeInterior;
    QString six[2];  // the front files of the two six-camera recordings
    std::string error;

private:
    SetCards()
    {
        cardgen::TCardSpec params;
        params.iSeconds = 4;
        params.iRecordings = 1;
        params.szFront = {320, 180};
        params.szRear = {256, 144};
        params.iChannels = 3;
        QString why;
        if (!cardgen::MakeFamilyCard(dir.path() + "/three", "letters", params, &why)) {
            error = why.toStdString();
            return;
        }
        const QString record = dir.path() + "/three/Record/20240522_123456_N";
        threeFront = record + "F.mp4";
        threeRear = record + "R.mp4";
        threeInterior = record + "I.mp4";
        params.iSeconds = 2;
        params.iRecordings = 2;
        params.szFront = {256, 192};
        params.iChannels = 6;
        if (!cardgen::MakeFamilyCard(dir.path() + "/six", "sixcam", params, &why)) {
            error = why.toStdString();
            return;
        }
        const QString recent = dir.path() + "/six/SixCam/RecentClips/2024-05-22_13-34-";
        six[0] = recent + "56-front.mp4";
        six[1] = recent + "58-front.mp4";
    }
};

// The six cameras' files beside a front "...-front.mp4".
TOtherChannelFiles SixOthers(const QString& front)
{
    const QString stem = front.left(front.size() - QStringLiteral("front.mp4").size());
    return {{TChannelName::Left, stem + "left_repeater.mp4"},
            {TChannelName::Right, stem + "right_repeater.mp4"},
            {TChannelName::LeftPillar, stem + "left_pillar.mp4"},
            {TChannelName::RightPillar, stem + "right_pillar.mp4"}};
}

class SetExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetCards::Get().error.empty()) << SetCards::Get().error;
        ASSERT_TRUE(out.isValid());
    }

    static TEvidenceSource Three()
    {
        const SetCards& c = SetCards::Get();
        TEvidenceSource s;
        QString why;
        EXPECT_TRUE(
            ProbeEvidenceSource(c.threeFront, c.threeRear, &s, &why, {{TChannelName::Interior, c.threeInterior}}))
            << why.toStdString();
        return s;
    }

    static TEvidenceSource Six(int n)
    {
        const QString front = SetCards::Get().six[n];
        TEvidenceSource s;
        QString why;
        EXPECT_TRUE(ProbeEvidenceSource(front, QString(front).replace("-front.", "-back."), &s, &why, SixOthers(front)))
            << why.toStdString();
        return s;
    }

    static bool Run(TEvidenceJob& job, QString* error = nullptr)
    {
        bool done = false, ok = false;
        QObject::connect(&job, &TEvidenceJob::finished, [&](bool r) {
            done = true;
            ok = r;
        });
        job.Start();
        EXPECT_TRUE(WaitFor([&] { return done; }, 60000));
        if (error) *error = job.ErrorText();
        return ok;
    }

    // Picture n (from 0) of a clip.
    static QImage Picture(const QString& file, int n)
    {
        return QImage::fromData(
            RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-vf", QString("select=eq(n\\,%1)").arg(n),
                               "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
            "PNG");
    }

    static int Pictures(const QString& file)
    {
        return RunTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                   "stream=nb_read_frames", "-of", "csv=p=0", file})
            .trimmed()
            .toInt();
    }

    QTemporaryDir out;
};

// Where each channel's picture stands in the clip.
struct TCell {
    QRect rect;
    int channel;  // the number the card drew: 0 front, 1 rear, 2 interior; -1: covered
};

TEST_F(SetExportTest, AnyChannelsOfASetStandInTheirPlacesAtOneMoment)
{
    const TEvidenceSource s = Three();
    ASSERT_EQ(s.Channels(),
              (std::vector<TChannelName>{TChannelName::Front, TChannelName::Rear, TChannelName::Interior}));
    using C = TChannelName;
    const struct {
        const char* name;
        std::vector<TChannelName> channels;
        TEvidenceLayout layout;
        QSize size;
        std::vector<TCell> cells;
    } cases[] = {
        // Two columns, the fourth cell black.
        {"grid of three",
         {C::Front, C::Rear, C::Interior},
         TEvidenceLayout::SideBySide,
         {640, 360},
         {{{0, 0, 320, 180}, 0}, {{320, 0, 320, 180}, 1}, {{0, 180, 320, 180}, 2}}},
        {"front and interior side by side",
         {C::Front, C::Interior},
         TEvidenceLayout::SideBySide,
         {640, 180},
         {{{0, 0, 320, 180}, 0}, {{320, 0, 320, 180}, 2}}},
        // The rear large; the interior a third as wide in the bottom-right corner.
        {"interior inside the rear",
         {C::Rear, C::Interior},
         TEvidenceLayout::PictureInPicture,
         {256, 144},
         {{{0, 0, 256, 144}, 1}, {{256 - 4 - 86, 144 - 4 - 48, 86, 48}, 2}}},
        // Three in a picture: the small ones in a row in the corner, in channel order.
        {"rear and interior inside the front",
         {C::Front, C::Rear, C::Interior},
         TEvidenceLayout::PictureInPicture,
         {320, 180},
         // The front's channel mark is under the small pictures.
         {{{0, 0, 320, 180}, -1},
          {{320 - 4 - 106 - 4 - 106, 180 - 4 - 60, 106, 60}, 1},
          {{320 - 4 - 106, 180 - 4 - 60, 106, 60}, 2}}},
        // One channel without an overlay: copied as recorded.
        {"interior alone", {C::Interior}, TEvidenceLayout::SideBySide, {256, 144}, {{{0, 0, 256, 144}, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEvidenceOptions o;
        o.setChannels = c.channels;
        o.layout = c.layout;
        o.overlay = {};
        o.from = 1;
        o.to = 2;
        o.output = out.filePath(QString(c.name).replace(' ', '_') + ".mp4");
        EXPECT_EQ(IsStreamCopy(o), c.channels.size() == 1);
        EXPECT_EQ(EvidenceOutputSize(s, o), c.size);
        TEvidenceJob job("ffmpeg", s, o, {});
        QString error;
        ASSERT_TRUE(Run(job, &error)) << error.toStdString();
        const QImage first = Picture(o.output, 0);
        ASSERT_EQ(first.size(), c.size);
        for (const TCell& cell : c.cells) {
            SCOPED_TRACE(cell.channel);
            const QImage picture = first.copy(cell.rect);
            if (cell.channel >= 0) {
                EXPECT_EQ(cardgen::DecodeChannelNumber(picture), cell.channel);
            }
            // Cut exactly at the range's start, except the copy (from its key frame).
            if (!IsStreamCopy(o)) {
                EXPECT_EQ(cardgen::DecodeFrameNumber(picture), kFps);
            }
        }
    }
}

// A range over two recordings of a car's six cameras: one clip, a grid of three
// by two, every camera on into the next recording at the same picture.
TEST_F(SetExportTest, SixCamerasInAGridGoOnTogetherAcrossTheHandOver)
{
    const std::vector<TEvidenceSource> sources{Six(0), Six(1)};
    ASSERT_EQ(sources[1].Channels().size(), 6u);
    std::vector<TEvidencePart> parts;
    QString why;
    ASSERT_TRUE(SplitEvidenceRange(sources, 1.0, 3.0, &parts, &why)) << why.toStdString();
    ASSERT_EQ(parts.size(), 2u);
    TEvidenceOptions o;
    o.overlay = {};
    o.setChannels = sources[0].Channels();
    o.output = out.filePath("six.mp4");
    EXPECT_EQ(MissingChannel(parts, o), QString());
    TEvidenceJob job("ffmpeg", parts, o);
    ASSERT_TRUE(Run(job, &why)) << why.toStdString();
    EXPECT_EQ(Pictures(o.output), 2 * kFps);
    for (const int n : {0, kFps - 1, kFps, 2 * kFps - 1}) {
        SCOPED_TRACE(n);
        const QImage grid = Picture(o.output, n);
        ASSERT_EQ(grid.size(), QSize(768, 384));
        for (int c = 0; c < 6; ++c) {
            const QImage cell = grid.copy(c % 3 * 256, c / 3 * 192, 256, 192);
            EXPECT_EQ(cardgen::DecodeChannelNumber(cell), c);
            // The second half from the second recording's start (its numbers
            // start at 0 again).
            EXPECT_EQ(cardgen::DecodeFrameNumber(cell), n < kFps ? kFps + n : n - kFps) << c;
        }
    }

    // A camera the recording does not hold is said, and nothing is made.
    const TEvidenceSource three = Three();
    o.setChannels = {TChannelName::Front, TChannelName::LeftPillar};
    o.output = out.filePath("none.mp4");
    TEvidenceJob missing("ffmpeg", three, o, {});
    ASSERT_FALSE(Run(missing, &why));
    EXPECT_EQ(why, "the recording has no left pillar channel");
    EXPECT_FALSE(QFileInfo::exists(o.output));
}

// The console: all of a set's channels or a list of them, stills of each with the
// channel in the name, and a channel the recording lacks said with exit code 1.
TEST_F(SetExportTest, TheConsoleTakesAnyChannelsOfASet)
{
    const QString cli = QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli";
    const SetCards& cards = SetCards::Get();
    int code = -1;
    const QString grid = out.filePath("grid.mp4");
    RunTool(cli, {"export", cards.six[0], "--channels", "all", "--to", "1", "--out", grid}, &code);
    ASSERT_EQ(code, 0);
    const QImage picture = Picture(grid, 0);
    ASSERT_EQ(picture.size(), QSize(768, 384));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(cardgen::DecodeChannelNumber(picture.copy(c % 3 * 256, c / 3 * 192, 256, 192)), c);

    const QByteArray made = RunTool(
        cli, {"snapshot", cards.threeFront, "--at", "2", "--channel", "interior,rear", "--out", out.path()}, &code);
    ASSERT_EQ(code, 0);
    const QStringList files = QString::fromUtf8(made).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].endsWith("_00-02.000_REAR.png")) << files[0].toStdString();
    EXPECT_TRUE(files[1].endsWith("_00-02.000_INTERIOR.png")) << files[1].toStdString();
    for (int i = 0; i < 2; ++i) {
        const QImage still(files[i]);
        EXPECT_EQ(still.size(), QSize(256, 144));
        EXPECT_EQ(cardgen::DecodeChannelNumber(still), i + 1);
        EXPECT_EQ(cardgen::DecodeFrameNumber(still), 2 * kFps);
    }

    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(cli, {"export", cards.six[0], "--channels", "front,interior", "--out", out.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    const QByteArray said = tool.readAll();
    EXPECT_TRUE(said.contains("export: the recording has no interior channel")) << said.toStdString();
    RunTool(cli, {"export", cards.six[0], "--channels", "front,cabin"}, &code);
    EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace vistrak
