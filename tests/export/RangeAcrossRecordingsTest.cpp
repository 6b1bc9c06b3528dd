// A range that runs on from one recording into the next ones of its trip: how
// it is split, the one clip the console makes of it (its first and last
// pictures the marked ones, the frames going on without a seam, the overlay's
// times going on), and the package that copies every recording it touches.
// The card is one drive of 4-second MP4 pairs whose frame numbers go on from
// file to file.
#include "EvidenceArguments.h"
#include "EvidenceJob.h"
#include "EvidencePackage.h"
#include "EvidenceSource.h"
#include "ExportFixture.h"
#include "FixAtPosition.h"
#include "WaitFor.h"

#include "CardMaker.h"
#include "MediaGen.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

using test::RunTool;

constexpr int kFps = 30;
constexpr int kSeconds = 4;

struct TripCard {
    static TripCard& Get()
    {
        static TripCard card;
        return card;
    }
    QTemporaryDir dir;
    std::vector<cardgen::TCardRecording> made;
    std::string error;

private:
    TripCard()
    {
        cardgen::TCardSpec params;
        params.iSeconds = kSeconds;
        params.iRecordings = 3;
        params.bTrip = true;
        QString why;
        if (!cardgen::MakeCard(dir.path() + "/card", params, &why, &made)) error = why.toStdString();
        else if (made.size() != 3) error = "the trip card holds no three recordings";
    }
};

QString Cli() { return QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli"; }

// Picture n (counted from 0) of a clip.
QImage FrameNumber(const QString& file, int n)
{
    return QImage::fromData(
        RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-vf", QString("select=eq(n\\,%1)").arg(n),
                           "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
        "PNG");
}

int FrameCount(const QString& file)
{
    return RunTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                               "stream=nb_read_frames", "-of", "csv=p=0", file})
        .trimmed()
        .toInt();
}

TEvidenceSource Probe(const QString& front, const QString& rear)
{
    TEvidenceSource s;
    QString why;
    EXPECT_TRUE(ProbeEvidenceSource(front, rear, &s, &why)) << why.toStdString();
    return s;
}

class RangeAcrossRecordingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TripCard::Get().error.empty()) << TripCard::Get().error; }
    const cardgen::TCardRecording& Rec(int i) const { return TripCard::Get().made[size_t(i)]; }
    QTemporaryDir out;
};

TEST_F(RangeAcrossRecordingsTest, TheRangeIsSplitAtTheRecordingsEnds)
{
    const std::vector<TEvidenceSource> recs{Probe(Rec(0).strFront, Rec(0).strRear),
                                            Probe(Rec(1).strFront, Rec(1).strRear),
                                            Probe(Rec(2).strFront, Rec(2).strRear)};
    const double frame = 1.0 / kFps;
    struct Case {
        const char* what;
        double from, to;
        std::vector<std::pair<double, double>> parts;  // each recording's share, from the first
    };
    const Case cases[] = {
        {"within the first", 1, 3, {{1, 3}}},
        {"the first's end", 1, -1, {{1, 4}}},
        {"into the second", 2.5, 5, {{2.5, 4}, {0, 1}}},
        {"through all three", 3, 10, {{3, 4}, {0, 4}, {0, 2}}},
        {"starting in the second", 5, 6, {{1, 2}}},
        {"a frame's leeway at the end", 11, 12 + frame / 2, {{3, 4}}},
        {"touching a recording's edge", 2, 4, {{2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TEvidencePart> parts;
        QString why;
        ASSERT_TRUE(SplitEvidenceRange(recs, c.from, c.to, &parts, &why)) << why.toStdString();
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_NEAR(parts[i].from, c.parts[i].first, 1e-6);
            EXPECT_NEAR(parts[i].to, c.parts[i].second, 1e-6);
            EXPECT_FALSE(parts[i].gps.empty()) << "each part carries its own recording's fixes";
        }
    }
    std::vector<TEvidencePart> parts;
    QString why;
    EXPECT_FALSE(SplitEvidenceRange(recs, 2, 12.5, &parts, &why));
    EXPECT_TRUE(why.contains("after the end of the last recording")) << why.toStdString();
    EXPECT_FALSE(SplitEvidenceRange(recs, 12, 13, &parts, &why));
}

TEST_F(RangeAcrossRecordingsTest, TheConsoleMakesOneClipFromMarkToMarkOverTheTrip)
{
    int code = -1;
    // 2.5 s into the first recording to 1 s into the third: both channels side
    // by side, with the overlay.
    const QByteArray made = RunTool(Cli(),
                                    {"export", Rec(0).strFront, "--from", "2.5", "--to", "9", "--channels", "both",
                                     "--overlay", "time,speed", "--gpx", "--out", out.path()},
                                    &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    const QString clip = QString::fromUtf8(made).trimmed();
    EXPECT_EQ(QFileInfo(clip).fileName(), QFileInfo(Rec(0).strFront).completeBaseName() + "_0002-0009.mp4");
    // 6.5 s: 195 pictures, numbered on from the first mark without a gap or a
    // repeat where one recording hands over to the next.
    ASSERT_EQ(FrameCount(clip), 195);
    for (const auto& [n, expected] :
         std::vector<std::pair<int, int>>{{0, 75}, {44, 119}, {45, 120}, {164, 239}, {165, 240}, {194, 269}}) {
        SCOPED_TRACE(n);
        const QImage frame = FrameNumber(clip, n);
        ASSERT_EQ(frame.size(), QSize(1280, 360));
        EXPECT_EQ(cardgen::DecodeFrameNumber(frame.copy(0, 0, 640, 360)), expected);
        EXPECT_EQ(cardgen::DecodeFrameNumber(frame.copy(640, 0, 640, 360)), expected);
        EXPECT_EQ(cardgen::DecodeChannelMark(frame.copy(640, 0, 640, 360)), 1);
    }

    // The overlay's cues go on over the seams: each starts where the one before
    // ended, the last ends with the clip, and the cue at 2 s (0.5 s into the
    // second recording) shows that recording's fix.
    const QString srt = QString::fromUtf8(
                            RunTool("ffmpeg", {"-v", "error", "-i", clip, "-map", "0:s:0", "-f", "srt", "-"}))
                            .remove(QLatin1Char('\r'));
    const QRegularExpression cue(
        R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> (\d\d):(\d\d):(\d\d),(\d\d\d)\n([^\n]*)\n([^\n]*))");
    auto seconds = [](const QRegularExpressionMatch& m, int at) {
        return m.captured(at).toInt() * 3600 + m.captured(at + 1).toInt() * 60 + m.captured(at + 2).toInt() +
               m.captured(at + 3).toInt() / 1000.0;
    };
    double last = 0;
    QString atTwo;
    int cues = 0;
    for (auto it = cue.globalMatch(srt); it.hasNext(); ++cues) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_NEAR(seconds(m, 1), last, 0.002) << srt.toStdString();
        last = seconds(m, 5);
        if (seconds(m, 1) <= 2.0 && 2.0 < last) atTwo = m.captured(9) + "\n" + m.captured(10);
    }
    EXPECT_GE(cues, 7);
    EXPECT_NEAR(last, 6.5, 0.002);
    TEvidenceOverlay overlay;
    overlay.time = overlay.speed = true;
    EXPECT_EQ(atTwo, OverlayText(ReadRecordingGps(Rec(1).strFront), FixIndexAt(500'000), overlay));
    EXPECT_NE(atTwo, OverlayText(ReadRecordingGps(Rec(0).strFront), FixIndexAt(4'500'000), overlay));

    // The track beside it holds the fixes shown in each recording's share, one a
    // second without a gap: fixes 2 and 3 of the first, 0 to 3 of the second,
    // 0 of the third.
    const QString gpx = QString::fromUtf8(
        RunTool("cat", {QFileInfo(clip).dir().filePath(QFileInfo(clip).completeBaseName() + ".gpx")}));
    EXPECT_EQ(gpx.count("<trkpt"), 2 + 4 + 1) << gpx.toStdString();
    const QRegularExpression times("<time>([^<]+)</time>");
    QStringList seen;
    for (auto it = times.globalMatch(gpx); it.hasNext();) seen << it.next().captured(1);
    EXPECT_EQ(seen.first(), "2024-05-22T12:34:58Z");
    EXPECT_EQ(seen.last(), "2024-05-22T12:35:04Z");

    // Past the trip's end the console says where the trip ends.
    const QByteArray said = RunTool("sh", {"-c", "\"$0\" export \"$1\" --from 1 --to 20 2>&1", Cli(), Rec(0).strFront},
                                    &code);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(said.contains("--to 20 is beyond the end of the recording's trip (12 s)")) << said.toStdString();
}

TEST_F(RangeAcrossRecordingsTest, ThePackageOfARangeOverTwoRecordingsCopiesBoth)
{
    const QString dir = out.filePath("case");
    int code = -1;
    const QByteArray said = RunTool(
        Cli(), {"report", Rec(0).strFront, "--from", "3", "--to", "5", "--out", dir, "--channels", "front"}, &code);
    ASSERT_EQ(code, 0) << said.toStdString();
    QStringList entries = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const auto* file : {&Rec(0).strFront, &Rec(0).strRear, &Rec(1).strFront, &Rec(1).strRear})
        EXPECT_TRUE(entries.contains(QFileInfo(*file).fileName())) << file->toStdString();
    EXPECT_FALSE(entries.contains(QFileInfo(Rec(2).strFront).fileName()));
    QProcess check;
    check.setWorkingDirectory(dir);
    check.start("sha256sum", {"--quiet", "-c", kManifestName});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    // The stills are the range's first picture (of the first recording) and its
    // last (of the second).
    const QString first = QFileInfo(Rec(0).strFront).completeBaseName() + "_00-03.000_FRONT.jpg";
    const QString lastStill = QFileInfo(Rec(1).strFront).completeBaseName() + "_00-00.967_FRONT.jpg";
    ASSERT_TRUE(entries.contains(first)) << entries.join(' ').toStdString();
    ASSERT_TRUE(entries.contains(lastStill)) << entries.join(' ').toStdString();
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(QDir(dir).filePath(first))), 90);
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(QDir(dir).filePath(lastStill))), 149);
    const QString clip = QFileInfo(Rec(0).strFront).completeBaseName() + "_0003-0005.mp4";
    ASSERT_TRUE(entries.contains(clip));
    EXPECT_EQ(FrameCount(QDir(dir).filePath(clip)), 60);
}

}  // namespace
}  // namespace vistrak
