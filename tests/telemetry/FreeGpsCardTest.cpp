// Cards whose MP4 recordings carry other cameras' "freeGPS" records, made and
// read through the real tools: `vistrak-cli make-card --telemetry NAME --start
// LAT,LON`, `vistrak-cli telemetry`, and ExifTool as the independent reader.
#include "ToolRun.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using vistrak::test::Cli;
using vistrak::test::RunTool;
using vistrak::test::ToolRun;

namespace {

struct Fix {
    double lat, lon;
};

// Positions ExifTool finds, in document (record) order.
std::vector<Fix> ExifToolFixes(const QString& file)
{
    const ToolRun run = RunTool("exiftool", {"-ee", "-n", "-G3", "-j", "-GPSLatitude", "-GPSLongitude", file});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(run.out).array().at(0).toObject();
    std::map<int, Fix> docs;
    const QRegularExpression key("^Doc(\\d+):GPS(Latitude|Longitude)$");
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto m = key.match(it.key());
        if (!m.hasMatch()) continue;
        Fix& f = docs[m.captured(1).toInt()];
        (m.captured(2) == "Latitude" ? f.lat : f.lon) = it.value().toDouble();
    }
    std::vector<Fix> fixes;
    for (const auto& [doc, f] : docs) fixes.push_back(f);
    return fixes;
}

}  // namespace

TEST(FreeGpsCard, EveryPositionAgreesWithExifTool)
{
    struct Case {
        const char* layout;
        double lat, lon;
    };
    // Paris and Sydney (within 50 degrees of the prime meridian, and south of
    // the equator), and New York (west).
    const Case cases[] = {
        {"mp4-freegps", 48.85, 2.35},          {"mp4-freegps", -33.9, 151.2},
        {"mp4-freegps-compact", 48.85, 2.35},  {"mp4-freegps-compact", -33.9, 151.2},
        {"mp4-freegps-compact", 40.71, -74.0},
    };
    constexpr int kSeconds = 3, kRecordings = 5;  // two MP4 recordings among them
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.lat) + "," + std::to_string(c.lon));
        QTemporaryDir dir;
        const ToolRun made = RunTool(
            Cli(), {"make-card", dir.path(), "--seconds", QString::number(kSeconds), "--recordings",
                    QString::number(kRecordings), "--front", "160x90", "--rear", "96x54", "--telemetry", c.layout,
                    "--start", QString("%1,%2").arg(c.lat).arg(c.lon)});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        QStringList fronts;
        for (const QString& line : QString::fromUtf8(made.out).split('\n', Qt::SkipEmptyParts))
            if (line.endsWith("A.MP4")) fronts << line;
        ASSERT_EQ(fronts.size(), 2);
        int ours = 0, theirs = 0;
        for (const QString& front : fronts) {
            const ToolRun read = RunTool(Cli(), {"telemetry", front});
            ASSERT_EQ(read.code, 0) << read.err.toStdString();
            EXPECT_TRUE(read.err.contains(QByteArray("layout: ") + c.layout)) << read.err.toStdString();
            const QJsonObject o = QJsonDocument::fromJson(read.out).object();
            EXPECT_EQ(o["layout"].toString(), c.layout);
            const QJsonArray gps = o["gps"].toArray();
            const std::vector<Fix> exif = ExifToolFixes(front);
            ASSERT_EQ(static_cast<size_t>(gps.size()), exif.size()) << front.toStdString();
            for (size_t i = 0; i < exif.size(); ++i) {
                const QJsonObject fix = gps.at(static_cast<int>(i)).toObject();
                EXPECT_NEAR(fix["lat"].toDouble(), exif[i].lat, 1e-5) << "fix " << i;
                EXPECT_NEAR(fix["lon"].toDouble(), exif[i].lon, 1e-5) << "fix " << i;
                // On the road near where the drive starts, in its hemispheres.
                EXPECT_NEAR(fix["lat"].toDouble(), c.lat, 0.05);
                EXPECT_NEAR(fix["lon"].toDouble(), c.lon, 0.05);
            }
            ours += gps.size();
            theirs += static_cast<int>(exif.size());
            // One G-sensor sample a record (compact) or five, with gravity on z.
            const QJsonArray g = o["gsensor"].toArray();
            EXPECT_EQ(g.size(), kSeconds * (QString(c.layout) == "mp4-freegps" ? 5 : 1));
            for (const auto& s : g) EXPECT_NEAR(s.toArray().at(2).toInt() / 1000.0, 1.0, 0.1);
        }
        // The card's first record has no fix yet; every other record has one.
        EXPECT_EQ(ours, 2 * kSeconds - 1);
        EXPECT_EQ(theirs, ours);
    }
}

TEST(FreeGpsCard, MakeCardRefusesUnknownLayoutsAndPlaces)
{
    QTemporaryDir dir;
    for (const QStringList& args :
         {QStringList{"make-card", dir.path(), "--telemetry", "mp4-unknown"},
          QStringList{"make-card", dir.path(), "--telemetry"}, QStringList{"make-card", dir.path(), "--start", "95,2"},
          QStringList{"make-card", dir.path(), "--start", "48.85"},
          QStringList{"make-card", dir.path(), "--start", "48.85;2.35"}})
        EXPECT_EQ(RunTool(Cli(), args).code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
