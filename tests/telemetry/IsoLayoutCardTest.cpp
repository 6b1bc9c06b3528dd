// Other cameras' telemetry layouts end to end: cards written by
// `vistrak-cli make-card --telemetry LAYOUT`, read back by `vistrak-cli
// telemetry` and checked against ExifTool (-ee -n) on every position and on the
// number of fixes; the tracks are seen by ffprobe.
#include "ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using vistrak::test::Cli;
using vistrak::test::RunTool;
using vistrak::test::ToolRun;

namespace {

constexpr int kSeconds = 4;

// The files make-card wrote (one a line).
QStringList MakeCard(const QString& dir, const QString& layout, const QString& hemispheres)
{
    const ToolRun r = RunTool(Cli(), {"make-card", dir, "--telemetry", layout, "--hemispheres", hemispheres,
                                      "--seconds", QString::number(kSeconds), "--recordings", "2", "--front", "96x54"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

struct TPos {
    double lat, lon;
};

struct TCliRead {
    QString layout;
    std::vector<TPos> fixes;  // the empty samples left out
    int sensorSamples = 0;
    std::vector<int> upDown;
};

TCliRead ReadWithCli(const QString& file)
{
    const ToolRun r = RunTool(Cli(), {"telemetry", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    TCliRead out;
    out.layout = o["layout"].toString();
    EXPECT_TRUE(o["complete"].toBool());
    for (const QJsonValue& v : o["gps"].toArray()) {
        const QJsonObject g = v.toObject();
        if (g["valid"].toInt() != 0) out.fixes.push_back({g["lat"].toDouble(), g["lon"].toDouble()});
    }
    for (const QJsonValue& v : o["gsensor"].toArray()) out.upDown.push_back(v.toArray().at(2).toInt());
    out.sensorSamples = static_cast<int>(out.upDown.size());
    EXPECT_EQ(o["sensorCount"].toInt(), out.sensorSamples);
    EXPECT_TRUE(r.err.contains(("layout: " + out.layout).toUtf8()));
    return out;
}

// ExifTool's positions in document order: "[DocN] GPSLatitude : v" lines.
std::vector<TPos> ReadWithExifTool(const QString& file)
{
    const ToolRun r = RunTool("exiftool", {"-ee", "-n", "-a", "-s", "-G3", "-GPSLatitude", "-GPSLongitude", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    std::map<int, TPos> byDoc;
    const QRegularExpression line("^\\[Doc(\\d+)\\]\\s+GPS(Latitude|Longitude)\\s*:\\s*(\\S+)$",
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const auto m = it.next();
        TPos& p = byDoc.try_emplace(m.captured(1).toInt(), TPos{NAN, NAN}).first->second;
        (m.captured(2) == "Latitude" ? p.lat : p.lon) = m.captured(3).toDouble();
    }
    std::vector<TPos> out;
    for (const auto& [doc, p] : byDoc) out.push_back(p);
    return out;
}

struct TLayoutCase {
    const char* layout;
    const char* hemispheres;
    int sensorPerSecond;  // G-sensor samples a second the writer puts in
};

class IsoLayoutCard : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(IsoLayoutCard, AgreesWithExifToolOnEveryFix)
{
    const TLayoutCase c = GetParam();
    QTemporaryDir dir;
    const QStringList files = MakeCard(dir.path(), c.layout, c.hemispheres);
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const TCliRead ours = ReadWithCli(file);
        EXPECT_EQ(ours.layout, c.layout);
        const std::vector<TPos> theirs = ReadWithExifTool(file);
        ASSERT_EQ(ours.fixes.size(), static_cast<size_t>(kSeconds));
        ASSERT_EQ(theirs.size(), ours.fixes.size());
        for (size_t i = 0; i < theirs.size(); ++i) {
            EXPECT_NEAR(ours.fixes[i].lat, theirs[i].lat, 1e-5) << "fix " << i;
            EXPECT_NEAR(ours.fixes[i].lon, theirs[i].lon, 1e-5) << "fix " << i;
            // The hemisphere is the one asked for (the drive lies far from the equator and 0 degrees).
            EXPECT_EQ(ours.fixes[i].lat < 0, c.hemispheres[0] == 'S');
            EXPECT_EQ(ours.fixes[i].lon < 0, c.hemispheres[1] == 'W');
        }
        EXPECT_EQ(ours.sensorSamples, c.sensorPerSecond * kSeconds);
        if (!ours.upDown.empty()) {
            // Gravity on the up-down axis: 1 G is 1000 counts in an MP4, as in the camera's own MP4 files.
            std::vector<int> z = ours.upDown;
            std::nth_element(z.begin(), z.begin() + z.size() / 2, z.end());
            EXPECT_NEAR(z[z.size() / 2], 1000, 60);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, IsoLayoutCard,
    ::testing::Values(TLayoutCase{"iso-free-gps-3gf", "NE", 10}, TLayoutCase{"iso-free-gps-3gf", "SW", 10},
                      TLayoutCase{"iso-uuid-semicircles", "NW", 0}, TLayoutCase{"iso-uuid-semicircles", "SE", 0},
                      TLayoutCase{"iso-gps-box", "SW", 0}, TLayoutCase{"iso-gps-box", "NE", 0},
                      TLayoutCase{"iso-gpmd-track", "SE", 10}, TLayoutCase{"iso-gpmd-track", "NW", 10},
                      TLayoutCase{"iso-text-nmea", "SW", 5}, TLayoutCase{"iso-text-nmea", "NE", 5}),
    [](const auto& info) {
        QString n = QString(info.param.layout) + "_" + info.param.hemispheres;
        return n.replace('-', '_').toStdString();
    });

// ExifTool 12.57 does not decode GPS9; the same drive written as GPS9 and as
// GPS5 (checked against ExifTool above) reads back to the same fixes and times.
TEST(IsoLayoutCardGps9, ReadsAsTheGps5Track)
{
    QTemporaryDir dir5, dir9;
    const QStringList f5 = MakeCard(dir5.path(), "iso-gpmd-track", "SW");
    const QStringList f9 = MakeCard(dir9.path(), "iso-gpmd-track-gps9", "SW");
    ASSERT_EQ(f5.size(), 2);
    ASSERT_EQ(f9.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ToolRun a = RunTool(Cli(), {"telemetry", f5[i], "--format", "csv"});
        const ToolRun b = RunTool(Cli(), {"telemetry", f9[i], "--format", "csv"});
        ASSERT_EQ(a.code, 0);
        ASSERT_EQ(b.code, 0);
        const QStringList la = QString::fromUtf8(a.out).split('\n', Qt::SkipEmptyParts);
        const QStringList lb = QString::fromUtf8(b.out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(la.size(), kSeconds + 1);
        ASSERT_EQ(lb.size(), la.size());
        for (int k = 1; k < la.size(); ++k) {
            // Position, speed and time agree; the GPS9 altitude is kept to the millimetre as well.
            const QStringList x = la[k].split(','), y = lb[k].split(',');
            for (int col : {0, 1, 3, 4}) EXPECT_EQ(x[col], y[col]) << "line " << k << " column " << col;
        }
        EXPECT_TRUE(b.err.contains("layout: iso-gpmd-track"));
    }
}

// The tracks are real tracks: ffprobe lists a gpmd data stream and a tx3g subtitle stream.
TEST(IsoLayoutCardTracks, FfprobeSeesTheTracks)
{
    const struct {
        const char* layout;
        const char* stream;
    } cases[] = {{"iso-gpmd-track", "data:gpmd"}, {"iso-text-nmea", "subtitle:tx3g"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QStringList files = MakeCard(dir.path(), c.layout, "NE");
        ASSERT_FALSE(files.isEmpty());
        const ToolRun r = RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_tag_string",
                                              "-of", "csv=p=0", files[0]});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString types = QString::fromUtf8(r.out).replace(',', ':');
        EXPECT_TRUE(types.contains("video:avc1")) << types.toStdString();
        EXPECT_TRUE(types.contains(c.stream)) << types.toStdString();
    }
}

// The same tracks as another muxer lays them out: ffmpeg copies them into a new
// file with the movie box first, its own chunking and, for the text track, the
// "sbtl" handler. The fixes and samples read the same.
TEST(IsoLayoutCardTracks, ReadTheSameAfterFfmpegRemuxes)
{
    for (const char* layout : {"iso-gpmd-track", "iso-gpmd-track-gps9", "iso-text-nmea"}) {
        SCOPED_TRACE(layout);
        QTemporaryDir dir;
        const QStringList files = MakeCard(dir.path(), layout, "SE");
        ASSERT_EQ(files.size(), 2);
        const QString remux = dir.path() + "/remux.mp4";
        const ToolRun ff = RunTool("ffmpeg", {"-v", "error", "-y", "-i", files[1], "-map", "0", "-c", "copy",
                                              "-movflags", "+faststart", remux});
        ASSERT_EQ(ff.code, 0) << ff.err.toStdString();
        for (const char* format : {"csv", "json"}) {
            const ToolRun a = RunTool(Cli(), {"telemetry", files[1], "--format", format});
            const ToolRun b = RunTool(Cli(), {"telemetry", remux, "--format", format});
            ASSERT_EQ(a.code, 0);
            ASSERT_EQ(b.code, 0);
            EXPECT_EQ(QString::fromUtf8(a.out).replace(files[1], "F"), QString::fromUtf8(b.out).replace(remux, "F"))
                << format;
            EXPECT_TRUE(b.err.contains("layout: iso-"));
        }
    }
}

TEST(IsoLayoutCardCommand, RejectsAnUnknownLayout)
{
    QTemporaryDir dir;
    const ToolRun r = RunTool(Cli(), {"make-card", dir.path(), "--telemetry", "no-such-layout"});
    EXPECT_EQ(r.code, 2);
    const ToolRun h = RunTool(Cli(), {"make-card", dir.path(), "--telemetry", "iso-gps-box", "--hemispheres", "NN"});
    EXPECT_EQ(h.code, 2);
}

}  // namespace
