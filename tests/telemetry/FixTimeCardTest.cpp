// The time of every fix in every output, over every telemetry layout the card
// maker writes: `vistrak-cli telemetry` in JSON, CSV, GPX, KML and GeoJSON, and
// the EXIF of `vistrak-cli snapshot` (read by ExifTool). A fix carries exactly
// the time its record carries; a fix whose record carries none has no time in
// any output, and nothing else (today's date, the 1899-12-30 epoch) stands in.
// Where a layout can say "no time" while keeping the fix (the MOV and AVI year
// byte FF, a date that names no day, a zero time stamp), a copy of the made
// recording with every other record so marked is checked as well.
#include "CardMaker.h"
#include "LayoutTelemetry.h"
#include "ToolRun.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace vistrak;
using vistrak::test::Cli;
using vistrak::test::RunTool;
using vistrak::test::ToolRun;

namespace {

constexpr int kSeconds = 4;

// Marks record `index` of the file's bytes as carrying no time.
using TUntime = std::function<bool(QByteArray& file)>;

// Every other record (1, 3, ...) of a run of fixed-size records from `first`.
void EveryOther(QByteArray& file, qsizetype first, qsizetype size, qsizetype count,
                const std::function<void(char* record)>& mark)
{
    for (qsizetype k = 1; k < count && first + (k + 1) * size <= file.size(); k += 2)
        mark(file.data() + first + k * size);
}

// MOV and AVI: the 32-byte records after "gps0" (found after "gpsa"); year byte FF.
TUntime MovAviRecords(qsizetype payloadFromTag)
{
    return [payloadFromTag](QByteArray& f) {
        const qsizetype a = f.indexOf("gpsa");
        const qsizetype t = f.indexOf("gps0", a < 0 ? 0 : a);
        if (t < 0) return false;
        EveryOther(f, t + payloadFromTag, 32, kSeconds, [](char* r) { r[22] = static_cast<char>(0xFF); });
        return true;
    };
}

// "freeGPS" records: month 0 in the time fields that start `timeFromTag` bytes after the tag.
TUntime FreeGpsRecords(qsizetype timeFromTag)
{
    return [timeFromTag](QByteArray& f) {
        int k = 0;
        for (qsizetype t = f.indexOf("freeGPS"); t >= 0; t = f.indexOf("freeGPS", t + 1), ++k)
            if (k % 2 == 1) std::fill_n(f.data() + t + timeFromTag + 16, 4, '\0');
        return k > 0;
    };
}

// The semicircle records of the "uuid" box: time stamp 0.
bool UuidRecords(QByteArray& f)
{
    const QByteArray id = QByteArray::fromHex("9b630f8d637440ec8204bc5ff5091728");
    const qsizetype at = f.indexOf(id);
    if (at < 0) return false;
    EveryOther(f, at + 16 + 17, 20, kSeconds, [](char* r) { std::fill_n(r, 4, '\0'); });
    return true;
}

struct TLayoutCase {
    std::string telemetry;  // the card maker's layout; empty: the camera's own card
    QString container;      // the recording of the card checked
    TUntime untime;         // empty where the layout has no fix without a time
};

std::vector<TLayoutCase> Layouts()
{
    std::vector<TLayoutCase> cases = {
        {"", "AVI", MovAviRecords(8)},
        {"", "MOV", MovAviRecords(4)},
        {"", "MP4", FreeGpsRecords(44)},
        {"mp4-freegps", "MP4", FreeGpsRecords(44)},
        {"mp4-freegps-compact", "MP4", FreeGpsRecords(12)},
    };
    for (const std::string& name : cardgen::TelemetryLayoutNames())
        cases.push_back({name, "MP4", name == "iso-uuid-semicircles" ? TUntime(UuidRecords) : TUntime()});
    return cases;
}

// What the outputs say of one fix's time: the JSON/CSV form, the ISO form.
struct TWant {
    std::optional<QDateTime> time;
    QString Plain() const { return time ? time->toString("yyyy-MM-dd hh:mm:ss") : QString(); }
    QString Iso() const { return time ? time->toString("yyyy-MM-ddThh:mm:ssZ") : QString(); }
};

QString RunCli(const QStringList& args, const std::string& what)
{
    const ToolRun r = RunTool(Cli(), args);
    EXPECT_EQ(r.code, 0) << what << ": " << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

QStringList Captures(const QString& text, const QString& pattern, int group = 1)
{
    QStringList out;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) out << it.next().captured(group);
    return out;
}

// Every output of the file against the times wanted for its fixes (JSON order).
void CheckOutputs(const QString& file, const std::vector<TWant>& want, const std::string& what)
{
    QStringList timed, all;
    for (const TWant& w : want) {
        all << w.Iso();
        if (w.time) timed << w.Iso();
    }
    const QString json = RunCli({"telemetry", file}, what);
    const QJsonArray gps = QJsonDocument::fromJson(json.toUtf8()).object()["gps"].toArray();
    ASSERT_EQ(gps.size(), static_cast<qsizetype>(want.size())) << what;
    for (qsizetype i = 0; i < gps.size(); ++i) {
        const QJsonObject g = gps[i].toObject();
        const TWant& w = want[static_cast<size_t>(i)];
        if (w.time) EXPECT_EQ(g["utc"].toString(), w.Plain()) << what << " JSON fix " << i;
        else EXPECT_TRUE(g["utc"].isNull()) << what << " JSON fix " << i;
        // Every layout written marks its fixes as fixes (status A, fix kind, valid byte).
        EXPECT_EQ(g["valid"].toInt(), 1) << what << " JSON fix " << i;
    }

    const QString csv = RunCli({"telemetry", file, "--format", "csv"}, what);
    const QStringList rows = csv.split('\n', Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(want.size())) << what;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].split(',').value(4), want[static_cast<size_t>(i)].Plain()) << what << " CSV row " << i;
        EXPECT_EQ(rows[i].split(',').value(6), "1") << what << " CSV row " << i;
    }

    const QString gpx = RunCli({"telemetry", file, "--format", "gpx"}, what);
    QStringList gpxTimes;
    for (const QString& point : Captures(gpx, "<trkpt [^\\n]*</trkpt>", 0))
        gpxTimes << Captures(point, "<time>([^<]*)</time>").value(0);
    EXPECT_EQ(gpxTimes, all) << what << " GPX";

    const QString kml = RunCli({"telemetry", file, "--format", "kml"}, what);
    EXPECT_EQ(Captures(kml, "<when>([^<]*)</when>"), timed) << what << " KML";
    EXPECT_EQ(Captures(kml, "<gx:coord>").size(), timed.size()) << what << " KML";
    EXPECT_EQ(Captures(kml, "\\(no time\\)</name>").size(), all.size() - timed.size()) << what << " KML";

    const QString geo = RunCli({"telemetry", file, "--format", "geojson"}, what);
    QStringList geoTimes;
    for (const QJsonValue& v : QJsonDocument::fromJson(geo.toUtf8())
                                   .object()["features"]
                                   .toArray()[0]
                                   .toObject()["properties"]
                                   .toObject()["times"]
                                   .toArray())
        geoTimes << (v.isNull() ? QString() : v.toString());
    EXPECT_EQ(geoTimes, all) << what << " GeoJSON";

    // No date the recording does not hold: the epoch of the day count, today.
    for (const QString& text : {json, csv, gpx, kml, geo}) {
        EXPECT_FALSE(text.contains("1899-12-30")) << what;
        for (const QDate& today : {QDate::currentDate(), QDateTime::currentDateTimeUtc().date()}) {
            if (today != want.front().time.value_or(QDateTime()).date()) {
                EXPECT_FALSE(text.contains(today.toString("yyyy-MM-dd"))) << what;
            }
        }
    }
}

// A still at the moment the readout shows fix k (FixIndexAt: k + 0.5 s to k + 1.5 s)
// and its EXIF dates as ExifTool reads them.
void CheckSnapshot(const QString& file, const QString& dir, int k, const TWant& want, const std::string& what)
{
    const QString out = dir + "/still_" + QString::number(k) + ".jpg";
    QFile::remove(out);
    RunCli({"snapshot", file, "--at", QString::number(k + 1.0), "--format", "jpg", "--out", out}, what);
    const ToolRun r = RunTool("exiftool", {"-json", "-n", "-GPSLatitude", "-GPSDateStamp", "-GPSTimeStamp",
                                           "-DateTimeOriginal", "-ModifyDate", out});
    ASSERT_EQ(r.code, 0) << what << " " << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).array()[0].toObject();
    EXPECT_TRUE(o.contains("GPSLatitude")) << what << " fix " << k;  // the position is written either way
    if (want.time) {
        EXPECT_EQ(o["DateTimeOriginal"].toString(), want.time->toString("yyyy:MM:dd hh:mm:ss")) << what << " fix " << k;
        EXPECT_EQ(o["ModifyDate"].toString(), want.time->toString("yyyy:MM:dd hh:mm:ss")) << what << " fix " << k;
        EXPECT_EQ(o["GPSDateStamp"].toString(), want.time->toString("yyyy:MM:dd")) << what << " fix " << k;
        EXPECT_EQ(o["GPSTimeStamp"].toVariant().toString(), want.time->toString("hh:mm:ss")) << what << " fix " << k;
    } else {
        for (const char* key : {"DateTimeOriginal", "ModifyDate", "GPSDateStamp", "GPSTimeStamp"})
            EXPECT_FALSE(o.contains(key)) << what << " fix " << k << " " << key;
    }
}

}  // namespace

TEST(FixTimes, EveryLayoutEveryOutputGivesTheRecordedTimeOrNone)
{
    for (const TLayoutCase& c : Layouts()) {
        const std::string what = (c.telemetry.empty() ? std::string("camera") : c.telemetry) + " " +
                                 c.container.toStdString();
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        cardgen::TCardSpec params;
        params.iSeconds = kSeconds;
        params.iRecordings = c.telemetry.empty() || c.telemetry.rfind("mp4-", 0) == 0 ? 3 : 1;
        params.szFront = QSize(96, 54);
        params.szRear = QSize(64, 36);
        params.strPreset = "ultrafast";
        params.strTelemetry = c.telemetry;
        std::vector<cardgen::TCardRecording> made;
        QString error;
        ASSERT_TRUE(cardgen::MakeCard(dir.path(), params, &error, &made)) << error.toStdString();
        const cardgen::TCardRecording* rec = nullptr;
        for (const auto& r : made)
            if (!rec && r.strContainer == c.container) rec = &r;
        ASSERT_NE(rec, nullptr);

        // Record r of the recording carries second r of its clock (the camera's
        // wall clock written as UTC). A layout whose first record has no fix
        // (the lettered freeGPS card starts so) leaves that record out of the fixes.
        const QDateTime start(rec->dtStart.date(), rec->dtStart.time(), Qt::UTC);
        const QString json = RunCli({"telemetry", rec->strFront}, what);
        const int fixes = static_cast<int>(QJsonDocument::fromJson(json.toUtf8()).object()["gps"].toArray().size());
        ASSERT_TRUE(fixes == kSeconds || fixes == kSeconds - 1) << fixes;
        const int first = kSeconds - fixes;
        std::vector<TWant> want;
        for (int i = 0; i < fixes; ++i) want.push_back({start.addSecs(first + i)});
        // The camera's MOV and AVI records say "no time" also by a low speed byte
        // of 00 (the drive's first record, standing still, is such a one).
        if (c.telemetry.empty() && c.container != "MP4") {
            const QJsonArray gps = QJsonDocument::fromJson(json.toUtf8()).object()["gps"].toArray();
            for (int i = 0; i < fixes; ++i)
                if (gps[i].toObject()["speed"].toInt() % 256 == 0) want[static_cast<size_t>(i)].time.reset();
        }
        CheckOutputs(rec->strFront, want, what);
        CheckSnapshot(rec->strFront, dir.path(), 1, want[1], what);

        if (!c.untime) continue;
        // The same recording with every other record saying it has no time.
        QFile in(rec->strFront);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        ASSERT_TRUE(c.untime(bytes));
        QFile out(rec->strFront);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        for (int i = 0; i < fixes; ++i)
            if ((first + i) % 2 == 1) want[static_cast<size_t>(i)].time.reset();
        CheckOutputs(rec->strFront, want, what + " (every other record without a time)");
        for (int k : {1, 2})
            CheckSnapshot(rec->strFront, dir.path(), k, want[static_cast<size_t>(k)], what + " untimed");
    }
}
