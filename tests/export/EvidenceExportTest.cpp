// Evidence export and snapshots through the real ffmpeg tool on recordings of
// the sample-card generator: picture sizes, exact first frames (the frame
// numbers the generator draws), the overlay's values, the rear picture's
// corner, packet-exact stream copies, cancelling, and EXIF positions.
#include "EvidenceArguments.h"
#include "EvidenceCard.h"
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "ExportFixture.h"
#include "FixAtPosition.h"
#include "PathBytes.h"
#include "Snapshot.h"
#include "WaitFor.h"

#include "MediaGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace vistrak {
namespace {

using test::Card;
using test::RunTool;
using test::WaitFor;

constexpr int kFps = 30;

class EvidenceExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
        ASSERT_TRUE(out.isValid());
    }

    TEvidenceSource Source(const QString& front, const QString& rear = {})
    {
        TEvidenceSource s;
        QString why;
        EXPECT_TRUE(ProbeEvidenceSource(front, rear, &s, &why)) << why.toStdString();
        return s;
    }

    // Runs one export to its end; false when it failed.
    bool Export(const TEvidenceSource& s, const TEvidenceOptions& o, QString* error = nullptr)
    {
        TEvidenceJob job("ffmpeg", s, o, ReadRecordingGps(s.frontFile));
        bool done = false, ok = false;
        QObject::connect(&job, &TEvidenceJob::finished, [&](bool r) {
            done = true;
            ok = r;
        });
        job.Start();
        EXPECT_TRUE(WaitFor([&] { return done; }));
        if (error) *error = job.ErrorText();
        return ok;
    }

    static QImage Frame(const QString& file, double at)
    {
        const QByteArray png = RunTool("ffmpeg", {"-v", "error", "-nostdin", "-ss", QString::number(at), "-i", file,
                                                  "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"});
        return QImage::fromData(png, "PNG");
    }

    static double Duration(const QString& file, const QString& stream = "v:0")
    {
        return RunTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "stream=duration", "-of",
                                   "csv=p=0", file})
            .trimmed()
            .toDouble();
    }

    QTemporaryDir out;
};

TEST_F(EvidenceExportTest, SideBySideFromTheMiddleStartsAtTheMarkedFrameAndCarriesTheOverlay)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    ASSERT_EQ(s.frontSize, QSize(640, 360));
    ASSERT_EQ(s.rearSize, QSize(320, 180));
    TEvidenceOptions o;
    o.from = 2.5;
    o.to = 7.5;
    o.channels = TEvidenceChannels::Both;
    o.layout = TEvidenceLayout::SideBySide;
    o.overlay = {true, true, true, TCorner::BottomRight, 1};
    o.gpxBeside = true;
    o.output = out.filePath("side.mp4");
    QString why;
    ASSERT_TRUE(Export(s, o, &why)) << why.toStdString();

    EXPECT_NEAR(Duration(o.output), 5.0, 1.0 / kFps);
    const QImage first = Frame(o.output, 0);
    ASSERT_EQ(first.size(), QSize(1280, 360));
    const QImage front = first.copy(0, 0, 640, 360), rear = first.copy(640, 0, 640, 360);
    EXPECT_EQ(cardgen::DecodeFrameNumber(front), 75);  // 2.5 s at 30 frames a second
    EXPECT_EQ(cardgen::DecodeFrameNumber(rear), 75);
    EXPECT_EQ(cardgen::DecodeChannelMark(front), 0);
    EXPECT_EQ(cardgen::DecodeChannelMark(rear), 1);

    // The text track holds the values the readout shows: fix 2 from 2.5 s of
    // the recording (the export's start), fix 3 from 3.5 s (1.0 s of the export).
    const std::vector<TGPSDATA> gps = ReadRecordingGps(s.frontFile);
    ASSERT_GE(gps.size(), 8u);
    const QString srt = QString::fromUtf8(RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", o.output, "-map", "0:s:0",
                                                             "-f", "srt", "-"}))
                            .replace("\r\n", "\n");
    const QString expected = OverlayText(gps, 3, o.overlay);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(expected.contains(QString::number(SpeedInUnit(gps[3].usSpeed, 1)) + " mi/h"));
    EXPECT_TRUE(srt.contains("00:00:00,000 --> 00:00:01,000\n" + OverlayText(gps, 2, o.overlay) + "\n"))
        << srt.toStdString();
    EXPECT_TRUE(srt.contains("00:00:01,000 --> 00:00:02,000\n" + expected + "\n")) << srt.toStdString();

    // The box is burned into the picture in its corner: the bottom-right area
    // of the rear half differs from the same picture exported without overlay.
    TEvidenceOptions plain = o;
    plain.overlay = {};
    plain.gpxBeside = false;
    plain.output = out.filePath("plain.mp4");
    ASSERT_TRUE(Export(s, plain));
    const QImage bare = Frame(plain.output, 1.2), boxed = Frame(o.output, 1.2);
    ASSERT_EQ(bare.size(), boxed.size());
    auto darkness = [](const QImage& img, int x0, int y0, int w, int h) {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) sum += qGray(img.pixel(x, y));
        return sum / (w * h);
    };
    // The dark box lowers the brightness under the text's corner.
    EXPECT_LT(darkness(boxed, 1280 - 60, 360 - 50, 40, 30), darkness(bare, 1280 - 60, 360 - 50, 40, 30) - 20);
    EXPECT_NEAR(darkness(boxed, 700, 200, 40, 40), darkness(bare, 700, 200, 40, 40), 8);

    // The GPX of the range lies beside it: fixes 2 to 6, those shown from 2.5 s to 7.5 s.
    QFile gpx(out.filePath("side.gpx"));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    EXPECT_EQ(gpx.readAll().count("<trkpt "), 5);
}

struct PipCase {
    TCorner corner;
    bool mirror;
};

TEST_F(EvidenceExportTest, PictureInPicturePutsTheRearInTheChosenCorner)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    const PipCase cases[] = {{TCorner::TopLeft, false},
                             {TCorner::TopRight, true},
                             {TCorner::BottomLeft, false},
                             {TCorner::BottomRight, true}};
    for (const PipCase& c : cases) {
        SCOPED_TRACE(CornerName(c.corner).toStdString() + (c.mirror ? " mirrored" : ""));
        TEvidenceOptions o;
        o.from = 4;
        o.to = 5;
        o.channels = TEvidenceChannels::Both;
        o.layout = TEvidenceLayout::PictureInPicture;
        o.pipCorner = c.corner;
        o.pipMirror = c.mirror;
        o.output = out.filePath("pip-" + CornerName(c.corner) + ".mp4");
        ASSERT_TRUE(Export(s, o));
        const QImage first = Frame(o.output, 0);
        ASSERT_EQ(first.size(), QSize(640, 360));
        // A third of the width (214 x 120) at 10 pixels from the edges.
        const bool left = c.corner == TCorner::TopLeft || c.corner == TCorner::BottomLeft;
        const bool top = c.corner == TCorner::TopLeft || c.corner == TCorner::TopRight;
        QImage inset = first.copy(left ? 10 : 640 - 10 - 214, top ? 10 : 360 - 10 - 120, 214, 120);
        if (c.mirror) inset = inset.mirrored(true, false);
        EXPECT_EQ(cardgen::DecodeFrameNumber(inset), 120);
        EXPECT_EQ(cardgen::DecodeChannelMark(inset), 1);
        // Unmirrored, a mirrored inset does not read: the mirror is real.
        if (c.mirror) {
            EXPECT_NE(cardgen::DecodeFrameNumber(inset.mirrored(true, false)), 120);
        }
    }
}

TEST_F(EvidenceExportTest, OneChannelWithoutOverlayIsAPacketExactCopyFromTheKeyFrame)
{
    // Rear of the MOV (second video stream) and front of an MP4 pair.
    struct Case {
        QString file, rear;
        TEvidenceChannels channel;
        QString sourceStream;
    };
    const Case cases[] = {{Card::Get().mov, {}, TEvidenceChannels::Rear, "0:2"},
                          {Card::Get().mp4Front, Card::Get().mp4Rear, TEvidenceChannels::Front, "0:0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const TEvidenceSource s = Source(c.file, c.rear);
        TEvidenceOptions o;
        o.from = 2.5;
        o.to = 7.5;
        o.channels = c.channel;
        o.overlay = {};
        o.output = out.filePath("copy.mp4");
        ASSERT_TRUE(IsStreamCopy(o));
        ASSERT_TRUE(Export(s, o));
        const QStringList source = test::ProbeStream(c.file, c.sourceStream).packetHashes;
        const QStringList copied = test::ProbeStream(o.output, "0:0").packetHashes;
        ASSERT_FALSE(copied.isEmpty());
        // The copy begins at the key frame of second 2 (one a second) and its
        // packets are the source's, byte for byte, in order.
        const qsizetype at = source.indexOf(copied.first());
        EXPECT_EQ(at, 2 * kFps);
        ASSERT_GE(at, 0);
        ASSERT_LE(at + copied.size(), source.size());
        EXPECT_EQ(copied, source.mid(at, copied.size()));
        EXPECT_GE(copied.size(), 5 * kFps);
        QFile::remove(o.output);
    }
}

TEST_F(EvidenceExportTest, CancelStopsTheToolAndLeavesNoFile)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.quality = TQualityPreset::High;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};
    o.output = out.filePath("cancelled.mp4");
    TEvidenceJob job("ffmpeg", s, o, ReadRecordingGps(s.frontFile));
    double fraction = 0;
    bool done = false, ok = true;
    QObject::connect(&job, &TEvidenceJob::progress, [&](double f, double) { fraction = f; });
    QObject::connect(&job, &TEvidenceJob::finished, [&](bool r) {
        done = true;
        ok = r;
    });
    job.Start();
    ASSERT_TRUE(WaitFor([&] { return fraction > 0 || done; }));
    ASSERT_FALSE(done) << "the export ended before it could be cancelled";
    ASSERT_TRUE(QFile::exists(o.output));
    job.Cancel();
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(job.Running());
    EXPECT_FALSE(QFile::exists(o.output));
}

TEST_F(EvidenceExportTest, ASourceThatEndsEarlyFailsWithItsReasonAndLeavesNoFile)
{
    // A recording of ten seconds whose file is cut short after the export was
    // asked for (a card pulled while it is read): its pictures stop after about four.
    ASSERT_FALSE(Card::Get().avi.isEmpty());
    const QString cut = out.filePath(QFileInfo(Card::Get().avi).fileName());
    ASSERT_TRUE(QFile::copy(Card::Get().avi, cut));
    const TEvidenceSource s = Source(cut);
    ASSERT_GT(s.duration, 9.0);
    QFile file(cut);
    ASSERT_TRUE(file.resize(file.size() * 45 / 100));
    const struct {
        const char* name;
        TEvidenceChannels channels;  // one channel: a stream copy; both: encoded side by side
    } cases[] = {{"copy", TEvidenceChannels::Front}, {"encoded", TEvidenceChannels::Both}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEvidenceOptions o;
        o.channels = c.channels;
        o.from = 0;
        o.to = 10;
        o.output = out.filePath(QString("%1.mp4").arg(c.name));
        QString error;
        EXPECT_FALSE(Export(s, o, &error));
        EXPECT_TRUE(error.contains("of the 10.00 s asked for")) << error.toStdString();
        EXPECT_FALSE(QFile::exists(o.output));
    }
    // The part that was written whole still exports, also with an overlay asked
    // for: the cut file lost its GPS track, so there is nothing to show over it.
    ASSERT_TRUE(ReadRecordingGps(cut).empty());
    for (const bool overlay : {false, true}) {
        TEvidenceOptions whole;
        whole.channels = TEvidenceChannels::Front;
        whole.from = 0;
        whole.to = 3;
        if (overlay) whole.overlay = {true, true, true, TCorner::BottomLeft, 0};
        whole.output = out.filePath(QString("whole-%1.mp4").arg(overlay));
        QString error;
        EXPECT_TRUE(Export(s, whole, &error)) << overlay << ": " << error.toStdString();
        EXPECT_NEAR(Duration(whole.output), 3.0, 0.1);
    }
}

TEST_F(EvidenceExportTest, QueuedExportsRunOneAfterTheOtherAndAWaitingOneCanBeCancelled)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    TEvidenceQueue queue;
    QStringList started, finished;
    int runningAtOnce = 0, mostAtOnce = 0;
    QObject::connect(&queue, &TEvidenceQueue::jobStarted, [&](TEvidenceJob* j) {
        started << QFileInfo(j->Options().output).fileName();
        mostAtOnce = std::max(mostAtOnce, ++runningAtOnce);
    });
    QObject::connect(&queue, &TEvidenceQueue::jobFinished, [&](TEvidenceJob* j, bool ok) {
        if (j->Running() == false && started.contains(QFileInfo(j->Options().output).fileName())) --runningAtOnce;
        finished << QFileInfo(j->Options().output).fileName() + (ok ? "" : " failed");
    });
    QList<TEvidenceJob*> jobs;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        TEvidenceOptions o;
        o.from = 1;
        o.to = 2;
        o.channels = TEvidenceChannels::Both;
        o.output = out.filePath(name);
        jobs << new TEvidenceJob("ffmpeg", s, o, {});
        queue.Add(jobs.last());
    }
    EXPECT_EQ(queue.Pending().size(), 3);
    queue.Cancel(jobs[1]);  // waiting: never starts
    ASSERT_TRUE(WaitFor([&] { return queue.Pending().isEmpty(); }));
    EXPECT_EQ(started, (QStringList{"a.mp4", "c.mp4"}));
    EXPECT_EQ(finished, (QStringList{"b.mp4 failed", "a.mp4", "c.mp4"}));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(QFile::exists(out.filePath("a.mp4")));
    EXPECT_FALSE(QFile::exists(out.filePath("b.mp4")));
    EXPECT_TRUE(QFile::exists(out.filePath("c.mp4")));
}

TEST_F(EvidenceExportTest, SnapshotIsTheFullPictureWithTheFixInItsExif)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    const std::vector<TGPSDATA> gps = ReadRecordingGps(s.frontFile);
    ASSERT_GE(gps.size(), 7u);
    const double at = 6.5;
    QList<TSnapshotJob::TShot> shots{
        {TChannelName::Front, out.filePath(SnapshotName(s.frontFile, at, TChannelName::Front, "png"))},
        {TChannelName::Rear, out.filePath(SnapshotName(s.frontFile, at, TChannelName::Rear, "jpg"))}};
    EXPECT_TRUE(shots[0].output.endsWith("_00-06.500_FRONT.png"));
    TSnapshotJob job("ffmpeg", s, at, shots, gps);
    bool done = false, ok = false;
    QObject::connect(&job, &TSnapshotJob::finished, [&](bool r) {
        done = true;
        ok = r;
    });
    job.Start();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    ASSERT_TRUE(ok) << job.ErrorText().toStdString();

    const QSize sizes[] = {QSize(640, 360), QSize(320, 180)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shots[i].output.toStdString());
        const QImage img(shots[i].output);
        EXPECT_EQ(img.size(), sizes[i]);
        EXPECT_EQ(cardgen::DecodeFrameNumber(img), 195);
        EXPECT_EQ(cardgen::DecodeChannelMark(img), i);
        const QJsonArray info = QJsonDocument::fromJson(
                                    RunTool("exiftool",
                                            {"-json", "-n", "-GPSLatitude", "-GPSLongitude", "-GPSSpeed",
                                             "-GPSSpeedRef", "-DateTimeOriginal", "-GPSDateStamp", shots[i].output}))
                                    .array();
        ASSERT_EQ(info.size(), 1);
        const QJsonObject o = info[0].toObject();
        const TGPSDATA& fix = gps[6];
        EXPECT_NEAR(o["GPSLatitude"].toDouble(), fix.dwLat, 1e-6);
        EXPECT_NEAR(o["GPSLongitude"].toDouble(), fix.dwLon, 1e-6);
        EXPECT_EQ(o["GPSSpeed"].toDouble(), fix.usSpeed);
        EXPECT_EQ(o["GPSSpeedRef"].toString(), "K");
        QString when = FixDateTimeText(fix);
        EXPECT_EQ(o["DateTimeOriginal"].toString(), when.replace(0, 10, when.left(10).replace('-', ':')));
    }
}

// The cues of an export's overlay track: start and end (ms of the export) and text.
struct Cue {
    int start = 0, end = 0;
    QString text;
};

std::vector<Cue> OverlayCues(const QString& file)
{
    const QString srt = QString::fromUtf8(RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-map", "0:s:0",
                                                             "-f", "srt", "-"}))
                            .replace("\r\n", "\n");
    auto ms = [](const QString& t) {  // hh:mm:ss,mmm
        return ((t.mid(0, 2).toInt() * 60 + t.mid(3, 2).toInt()) * 60 + t.mid(6, 2).toInt()) * 1000 +
               t.mid(9, 3).toInt();
    };
    std::vector<Cue> cues;
    for (const QString& block : srt.split("\n\n", Qt::SkipEmptyParts)) {
        QStringList lines = block.split('\n');
        if (lines.size() < 3 || !lines[1].contains(" --> ")) continue;
        cues.push_back({ms(lines[1].left(12)), ms(lines[1].mid(17, 12)), lines.mid(2).join('\n')});
    }
    return cues;
}

// True when fix k's position differs from its neighbours', so a test that
// finds it cannot have found one of them.
bool StandsOut(const std::vector<TGPSDATA>& gps, size_t k)
{
    auto differs = [&](size_t a, size_t b) {
        return std::fabs(gps[a].dwLat - gps[b].dwLat) + std::fabs(gps[a].dwLon - gps[b].dwLon) > 1e-5;
    };
    return k < gps.size() && (k == 0 || differs(k, k - 1)) && (k + 1 >= gps.size() || differs(k, k + 1));
}

TEST_F(EvidenceExportTest, SnapshotCarriesTheFixTheReadoutShowsAtItsMoment)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    const std::vector<TGPSDATA> gps = ReadRecordingGps(s.frontFile);
    // Fix 0 up to 1.5 s, fix k from k + 0.5 s to k + 1.5 s.
    const struct {
        double at;
        size_t fix;
    } cases[] = {{0.4, 0}, {1.4, 0}, {2.2, 1}, {2.7, 2}, {6.4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        ASSERT_EQ(FixIndexAt(std::llround(c.at * 1e6)), int64_t(c.fix));
        ASSERT_TRUE(StandsOut(gps, c.fix));
        const QString path = out.filePath(SnapshotName(s.frontFile, c.at, TChannelName::Front, "png"));
        TSnapshotJob job("ffmpeg", s, c.at, {{TChannelName::Front, path}}, gps);
        bool done = false, ok = false;
        QObject::connect(&job, &TSnapshotJob::finished, [&](bool r) {
            done = true;
            ok = r;
        });
        job.Start();
        ASSERT_TRUE(WaitFor([&] { return done; }));
        ASSERT_TRUE(ok) << job.ErrorText().toStdString();
        const QJsonArray info = QJsonDocument::fromJson(
                                    RunTool("exiftool", {"-json", "-n", "-GPSLatitude", "-GPSLongitude", path}))
                                    .array();
        ASSERT_EQ(info.size(), 1);
        EXPECT_NEAR(info[0].toObject()["GPSLatitude"].toDouble(), gps[c.fix].dwLat, 1e-6);
        EXPECT_NEAR(info[0].toObject()["GPSLongitude"].toDouble(), gps[c.fix].dwLon, 1e-6);
    }
}

TEST_F(EvidenceExportTest, OverlayCuesAndTheTrackOfARangeNameTheFixTheReadoutShows)
{
    const TEvidenceSource s = Source(Card::Get().mov);
    const std::vector<TGPSDATA> gps = ReadRecordingGps(s.frontFile);
    ASSERT_GE(gps.size(), 7u);
    TEvidenceOptions o;
    o.from = 3.2;
    o.to = 6.2;
    o.channels = TEvidenceChannels::Front;
    o.overlay = {true, true, true, TCorner::TopLeft, 0};
    o.gpxBeside = true;
    o.output = out.filePath("range.mp4");
    QString why;
    ASSERT_TRUE(Export(s, o, &why)) << why.toStdString();

    // At each moment of the recording, the cue that covers it holds the fix
    // the readout shows then.
    const std::vector<Cue> cues = OverlayCues(o.output);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front().start, 0);
    EXPECT_EQ(cues.back().end, 3000);
    for (double at : {3.2, 3.4, 3.49, 3.5, 3.7, 4.49, 4.5, 5.6, 6.1, 6.19}) {
        SCOPED_TRACE(at);
        const int64_t fix = FixIndexAt(std::llround(at * 1e6));
        ASSERT_TRUE(StandsOut(gps, size_t(fix)));
        const int t = int(std::lround((at - o.from) * 1000));
        const auto cue = std::find_if(cues.begin(), cues.end(),
                                      [&](const Cue& c) { return c.start <= t && t < c.end; });
        ASSERT_NE(cue, cues.end());
        EXPECT_EQ(cue->text, OverlayText(gps, int(fix), o.overlay));
    }
    EXPECT_EQ(cues.front().text, OverlayText(gps, 2, o.overlay)) << "3.2 s shows fix 2";

    // The track beside it starts with the fix shown at 3.2 s and ends with the
    // one shown just before 6.2 s: fixes 2 to 5.
    QFile gpx(out.filePath("range.gpx"));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(gpx.readAll());
    EXPECT_EQ(text.count("<trkpt "), 4);
    const QRegularExpressionMatch first = QRegularExpression("<trkpt lat=\"([^\"]+)\" lon=\"([^\"]+)\"").match(text);
    ASSERT_TRUE(first.hasMatch());
    EXPECT_NEAR(first.captured(1).toDouble(), gps[2].dwLat, 1e-6);
    EXPECT_NEAR(first.captured(2).toDouble(), gps[2].dwLon, 1e-6);
}

TEST(EvidenceTextTest, TimesAndOverlayCues)
{
    const std::pair<const char*, double> good[] = {{"75.5", 75.5}, {"1:15.5", 75.5}, {"0:01:15", 75}, {"0", 0}};
    for (const auto& [text, seconds] : good) {
        double v = -1;
        EXPECT_TRUE(ParseTimeText(text, &v)) << text;
        EXPECT_DOUBLE_EQ(v, seconds) << text;
    }
    for (const char* text : {"", "-1", "1:60", "a", "1.5:10", "1:2:3:4"}) {
        double v = -1;
        EXPECT_FALSE(ParseTimeText(text, &v)) << text;
    }
    std::vector<TGPSDATA> gps(4);
    for (int k = 0; k < 4; ++k) gps[k].usSpeed = 10 * k;
    TEvidenceOverlay speed;
    speed.speed = true;
    // Each fix over the time the readout shows it: fix 0 up to 1.5 s, fix k
    // from k + 0.5 s to k + 1.5 s, the last one as long as the range goes on
    // within its second.
    const struct {
        double from, to;
        const char* srt;
    } ranges[] = {
        {1.25, 3.0,
         "1\n00:00:00,000 --> 00:00:00,250\n0 km/h\n\n2\n00:00:00,250 --> 00:00:01,250\n10 km/h\n\n"
         "3\n00:00:01,250 --> 00:00:01,750\n20 km/h\n\n"},
        {0, 10,
         "1\n00:00:00,000 --> 00:00:01,500\n0 km/h\n\n2\n00:00:01,500 --> 00:00:02,500\n10 km/h\n\n"
         "3\n00:00:02,500 --> 00:00:03,500\n20 km/h\n\n4\n00:00:03,500 --> 00:00:04,500\n30 km/h\n\n"},
        {2.5, 3.5, "1\n00:00:00,000 --> 00:00:01,000\n20 km/h\n\n"},
        {3.2, 3.4, "1\n00:00:00,000 --> 00:00:00,200\n20 km/h\n\n"},
        {5, 6, ""},
    };
    for (const auto& r : ranges)
        EXPECT_EQ(OverlaySubtitles(gps, r.from, r.to, speed), r.srt) << r.from << " to " << r.to;
    EXPECT_EQ(SpeedInUnit(300, 0), 0);
    EXPECT_EQ(SpeedInUnit(100, 2), 54);
}

TEST(EvidenceCliTest, ExportAndSnapshotFromTheConsole)
{
    ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
    QTemporaryDir out;
    const QString cli = QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli";
    int code = -1;
    RunTool(cli, {"export", Card::Get().mov, "--channels", "sideways"}, &code);
    EXPECT_EQ(code, 2);
    RunTool(cli, {"export", out.filePath("missing.MOV")}, &code);
    EXPECT_EQ(code, 2);
    RunTool(cli, {"snapshot", Card::Get().mov}, &code);  // no --at
    EXPECT_EQ(code, 2);

    const QByteArray made = RunTool(cli,
                                    {"export", Card::Get().mp4Front, "--from", "0:01", "--to", "3", "--channels",
                                     "both", "--layout", "pip", "--overlay", "time,speed", "--out", out.path()},
                                    &code);
    ASSERT_EQ(code, 0);
    const QString file = QString::fromUtf8(made).trimmed();
    // The default name: the recording's name and the range; the MP4 pair's
    // rear file is found by the camera's naming rule.
    EXPECT_EQ(QFileInfo(file).fileName(), QFileInfo(Card::Get().mp4Front).completeBaseName() + "_0001-0003.mp4");
    EXPECT_EQ(test::StreamCount(file), 3);  // picture, sound, overlay text
    const QImage first = QImage::fromData(
        RunTool("ffmpeg", {"-v", "error", "-i", file, "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
        "PNG");
    EXPECT_EQ(cardgen::DecodeFrameNumber(first), kFps);
    const QImage inset = first.copy(640 - 10 - 214, 360 - 10 - 120, 214, 120);
    EXPECT_EQ(cardgen::DecodeChannelMark(inset), 1);

    const QByteArray still = RunTool(
        cli, {"snapshot", Card::Get().mov, "--at", "2", "--format", "jpg", "--out", out.path()}, &code);
    ASSERT_EQ(code, 0);
    const QString stillPath = QString::fromUtf8(still).trimmed();
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(stillPath)), 2 * kFps);
    // At 2 s the window shows fix 1, and so does the still's EXIF.
    const std::vector<TGPSDATA> gps = ReadRecordingGps(Card::Get().mov);
    ASSERT_TRUE(StandsOut(gps, 1));
    const QJsonArray info = QJsonDocument::fromJson(
                                RunTool("exiftool", {"-json", "-n", "-GPSLatitude", "-GPSLongitude", stillPath}))
                                .array();
    ASSERT_EQ(info.size(), 1);
    EXPECT_NEAR(info[0].toObject()["GPSLatitude"].toDouble(), gps[1].dwLat, 1e-6);
    EXPECT_NEAR(info[0].toObject()["GPSLongitude"].toDouble(), gps[1].dwLon, 1e-6);
}

// A recording whose name holds a byte that is not UTF-8 (a card written by a
// camera with another character set) is listed with its own bytes and can be
// exported and snapshotted from the console; what the program names after it
// shows the byte as a replacement character.
TEST(EvidenceCliTest, ARecordingNamedWithAByteThatIsNotUtf8IsListedExportedAndSnapshotted)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 2;
    params.iRecordings = 1;
    params.szFront = {96, 54};
    params.szRear = {64, 36};
    params.strPreset = "ultrafast";
    std::vector<cardgen::TCardRecording> made;
    QString why;
    ASSERT_TRUE(cardgen::MakeCard(dir.path() + "/card", params, &why, &made)) << why.toStdString();
    ASSERT_EQ(made.size(), 1u);
    const QFileInfo original(made[0].strFront);
    // The byte goes before the extension: "...\xff.AVI".
    const std::string folder = QFile::encodeName(original.absolutePath()).toStdString();
    const std::string stem = original.completeBaseName().toStdString() + "\xff";
    const std::string bytes = folder + "/" + stem + "." + original.suffix().toStdString();
    // Qt cannot remove a name that is not UTF-8: the file goes by its bytes.
    struct RemoveAtEnd {
        std::string bytes;
        ~RemoveAtEnd() { ::unlink(bytes.c_str()); }
    } removeAtEnd{bytes};
    ASSERT_EQ(std::rename(QFile::encodeName(original.absoluteFilePath()).constData(), bytes.c_str()), 0);
    const QString path = PathFromBytes(bytes);

    const QString cli = QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli";
    int code = -1;
    // Listed: the name shown with a replacement character, the front file as its bytes.
    const QByteArray listed = RunTool(cli, {"scan", "--folder", original.absolutePath()}, &code);
    ASSERT_EQ(code, 0);
    const QList<QByteArray> fields = listed.split('\n').value(0).split('\t');
    ASSERT_EQ(fields.size(), 6) << listed.toStdString();
    EXPECT_TRUE(fields[0].startsWith(original.completeBaseName().toUtf8() + "\xEF\xBF\xBD")) << listed.toStdString();
    EXPECT_EQ(fields[4].toStdString(), bytes);

    // QProcess cannot pass the byte: the shell makes it from its octal escape.
    const auto run = [&](const QStringList& arguments) {
        QString escaped = path;
        escaped.replace(QChar(0xDCFF), QStringLiteral("\\0377"));
        return RunTool(
            "sh",
            QStringList{"-c", "f=$(printf '%b' \"$1\"); shift 2; exec \"$0\" \"$@\" \"$f\"", cli, escaped, "--"} +
                arguments,
            &code);
    };
    QTemporaryDir out;
    const QString clip = QString::fromUtf8(run({"export", "--out", out.path()})).trimmed();
    ASSERT_EQ(code, 0) << clip.toStdString();
    EXPECT_TRUE(QFileInfo(clip).fileName().startsWith(original.completeBaseName() + QChar(0xFFFD) + "_0000-"));
    EXPECT_TRUE(QFileInfo(clip).isFile());
    EXPECT_EQ(
        cardgen::DecodeFrameNumber(QImage::fromData(
            RunTool("ffmpeg", {"-v", "error", "-i", clip, "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
            "PNG")),
        0);

    const QString still = QString::fromUtf8(run({"snapshot", "--at", "1", "--out", out.path()})).trimmed();
    ASSERT_EQ(code, 0) << still.toStdString();
    EXPECT_TRUE(QFileInfo(still).fileName().startsWith(original.completeBaseName() + QChar(0xFFFD)));
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(still)), kFps);

    // A track's name and a JSON string are UTF-8: the byte shows as a replacement character.
    const QByteArray shown = original.completeBaseName().toUtf8() + "\xEF\xBF\xBD.";
    for (const char* format : {"gpx", "json"}) {
        const QByteArray text = run({"telemetry", "--format", format});
        ASSERT_EQ(code, 0) << format;
        EXPECT_TRUE(text.contains(shown)) << text.left(400).toStdString();
        EXPECT_FALSE(text.contains('\xff')) << format;
    }
}

}  // namespace
}  // namespace vistrak
