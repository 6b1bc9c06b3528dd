// The sample card generator, checked through the real tools: our readers,
// ffprobe for the stream layout, ExifTool as an independent telemetry reader,
// and vistrak-cli's telemetry export.
#include "CardMaker.h"
#include "TelemetryReaders.h"
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace vistrak;
using namespace vistrak::cardgen;

using vistrak::test::Cli;
using vistrak::test::RunTool;
using vistrak::test::ToolRun;

namespace {

// Length of each made recording. The expected fix, sample and row counts below are all multiples
// of it.
constexpr int kSeconds = 2;

// Makes one card for the whole suite, because the tests only read it. The shared state is static,
// filled before the first test and released after the last, so a test that changed a file or an
// entry of s_made would affect those that follow.
class Card : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        TCardSpec params;
        params.iSeconds = kSeconds;
        params.szFront = QSize(160, 90);
        params.szRear = QSize(96, 54);
        // The tests rely on this number: they expect 8 entries, use entries 1 and 2 by index, and
        // need all four recording types to occur.
        params.iRecordings = 8;
        s_made = new std::vector<TCardRecording>();
        QString error;
        // The outcome is only stored here. SetUp asserts it before each test, so a failed
        // generation reports its own message instead of letting a test index an empty list.
        s_ok = MakeCard(s_dir->path(), params, &error, s_made);
        s_error = error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_made;
        // Deleting the QTemporaryDir also removes the card from the disk.
        delete s_dir;
    }
    void SetUp() override { ASSERT_TRUE(s_ok) << s_error; }

    // Reads the front file with a default environment. The check is EXPECT because the fatal
    // ASSERT macros need a void function, so after a failure the caller still gets a record,
    // possibly an empty one.
    static std::unique_ptr<TFileData> Read(const TCardRecording& r)
    {
        auto rec = std::make_unique<TFileData>();
        TReaderEnv env;
        EXPECT_TRUE(ReadTelemetryByExtension(r.strFront.toStdString(), *rec, env));
        return rec;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline std::vector<TCardRecording>* s_made = nullptr;
    static inline bool s_ok = false;
    static inline std::string s_error;
};

// Returns the stream types in file order. The csv=p=0 form prints one bare type per line, so
// comparing the list checks the order as well as the number of streams.
QStringList StreamTypes(const QString& path)
{
    const ToolRun r = RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST_F(Card, LayoutNamesAndStreams)
{
    ASSERT_EQ(s_made->size(), 8u);
    const TCardRecording& oldest = s_made->front();
    EXPECT_EQ(oldest.strContainer, "AVI");
    EXPECT_TRUE(oldest.bTwoChannel);
    std::map<QString, int> types;
    int singleStreamAvi = 0;
    for (const TCardRecording& r : *s_made) {
        ASSERT_TRUE(QFileInfo::exists(r.strFront)) << r.strFront.toStdString();
        const QString name = QFileInfo(r.strFront).fileName();
        ++types[r.strType];
        if (r.strContainer == "MP4") {
            // The name is yyyy_MMdd_hhmmss, an underscore, three digits and A. Characters 0 to 15
            // are therefore the time and 17 to 19 the sequence number, which the left(16) and
            // mid(17, 3) calls below depend on.
            EXPECT_TRUE(QRegularExpression("^\\d{4}_\\d{4}_\\d{6}_\\d{3}A\\.MP4$").match(name).hasMatch())
                << name.toStdString();
            const QString folder = QFileInfo(r.strFront).dir().dirName();
            EXPECT_TRUE(folder == "Movie_Front" || folder == "RO_Front");
            // The rear file: the next sequence number, 0 to 2 seconds later, in the sibling folder.
            const QFileInfo rear(r.strRear);
            ASSERT_TRUE(rear.exists());
            EXPECT_EQ(rear.dir().dirName(), folder == "RO_Front" ? "RO_Rear" : "Movie_Rear");
            const int seq = name.mid(17, 3).toInt();
            // The number runs from 1 to 999 and then wraps: 7 is followed by 8, and 999 % 999 + 1
            // gives 1.
            EXPECT_EQ(rear.fileName().mid(17, 3).toInt(), seq % 999 + 1);
            const QDateTime front = QDateTime::fromString(name.left(16), "yyyy_MMdd_hhmmss");
            const QDateTime back = QDateTime::fromString(rear.fileName().left(16), "yyyy_MMdd_hhmmss");
            EXPECT_GE(front.secsTo(back), 0);
            EXPECT_LE(front.secsTo(back), 2);
            // The rear picture is a file of its own here, so the front file has one video stream.
            // A two-channel AVI or MOV carries the rear picture as a second video stream after the
            // audio.
            EXPECT_EQ(StreamTypes(r.strFront), QStringList({"video", "audio"}));
        } else {
            EXPECT_TRUE(QRegularExpression("^(FILE|EMER|MANU|PARK)\\d{6}-\\d{6}\\.(AVI|MOV)$").match(name).hasMatch())
                << name.toStdString();
            EXPECT_TRUE(name.startsWith(r.strType));
            const QStringList streams = StreamTypes(r.strFront);
            if (r.bTwoChannel) {
                EXPECT_EQ(streams, QStringList({"video", "audio", "video"})) << name.toStdString();
            } else {
                EXPECT_EQ(streams, QStringList({"video", "audio"}));
                ++singleStreamAvi;
            }
        }
        // The file time is the recording's start (names without a date fall back to it).
        EXPECT_EQ(QFileInfo(r.strFront).lastModified().toSecsSinceEpoch(), r.dtStart.toSecsSinceEpoch());
    }
    // Exactly one of the AVI and MOV recordings is single-channel.
    EXPECT_EQ(singleStreamAvi, 1);
    for (const char* t : {"FILE", "EMER", "MANU", "PARK"}) EXPECT_GT(types[t], 0) << t;
}

TEST_F(Card, TelemetryReadsBackWithOneHardBraking)
{
    int brakingRecordings = 0;
    for (const TCardRecording& r : *s_made) {
        const auto recPtr = Read(r);
        const TFileData& rec = *recPtr;
        const bool mp4 = r.strContainer == "MP4";
        EXPECT_EQ(rec.arrGPSDATA.size(), static_cast<size_t>(kSeconds)) << r.strFront.toStdString();
        // MP4 recordings carry 5 sensor samples a second and the others 10, so two seconds give 10
        // or 20.
        EXPECT_EQ(rec.arrGSENDATA.size(), static_cast<size_t>(kSeconds * (mp4 ? 5 : 10)));
        EXPECT_EQ(rec.arrGSENGraph.size(), rec.arrGSENDATA.size());
        // Raw units per g: 1000 in MP4 and 16 in MOV and AVI. Dividing by it lets one set of
        // limits serve every container.
        const double perG = mp4 ? 1000.0 : 16.0;
        int minY = 0;
        for (const TGSensorData& s : rec.arrGSENDATA) {
            minY = std::min(minY, s.y);
            EXPECT_NEAR(s.z / perG, 1.0, 0.1);  // gravity
        }
        if (minY / perG < -0.6) ++brakingRecordings;
        // Must hold in both directions: a marked recording dips below -0.6 g and an unmarked one
        // does not. At 16 units per g, -10 is -0.625 and counts, while -9 is -0.5625 and does not.
        EXPECT_EQ(minY / perG < -0.6, r.bHardBraking) << r.strFront.toStdString();
        for (const TGPSDATA& g : rec.arrGPSDATA) {
            EXPECT_NEAR(g.dwLat, 37.51, 0.05);  // on the road through Seoul
            EXPECT_NEAR(g.dwLon, 127.04, 0.05);
            EXPECT_LE(g.usSpeed, 80);
        }
    }
    EXPECT_EQ(brakingRecordings, 1);
}

TEST_F(Card, ExifToolFindsTheSamePositions)
{
    for (const TCardRecording& r : *s_made) {
        const auto recPtr = Read(r);
        const TFileData& rec = *recPtr;
        // -ee makes ExifTool read the telemetry embedded in the streams, -n gives plain numbers,
        // and -G3 puts the document number in each key, as in Doc1:GPSLatitude.
        const ToolRun run = RunTool(
            "exiftool", {"-ee", "-n", "-G3", "-j", "-GPSLatitude", "-GPSLongitude", "-GPSSpeed", r.strFront});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(run.out).array().at(0).toObject();
        // The integer key matters: it puts document 2 before document 10, where the JSON keys sort
        // as text. The loop below pairs documents with our fixes by position alone.
        std::map<int, std::array<double, 3>> docs;  // document number: lat, lon, speed
        const QRegularExpression key("^Doc(\\d+):GPS(Latitude|Longitude|Speed)$");
        for (auto it = o.begin(); it != o.end(); ++it) {
            const auto m = key.match(it.key());
            if (!m.hasMatch()) continue;
            const int field = m.captured(2) == "Latitude" ? 0 : m.captured(2) == "Longitude" ? 1 : 2;
            docs[m.captured(1).toInt()][field] = it.value().toDouble();
        }
        // Must be fatal, since the loop below indexes arrGPSDATA once per document.
        ASSERT_EQ(docs.size(), rec.arrGPSDATA.size()) << r.strFront.toStdString();
        size_t i = 0;
        for (const auto& [doc, v] : docs) {
            const TGPSDATA& g = rec.arrGPSDATA[i++];
            EXPECT_NEAR(v[0], g.dwLat, 1e-6) << r.strFront.toStdString() << " fix " << doc;
            EXPECT_NEAR(v[1], g.dwLon, 1e-6);
            // ExifTool reads the MP4 speed field as knots; MOV/AVI as km/h.
            EXPECT_NEAR(v[2], r.strContainer == "MP4" ? g.usSpeed * 1.852 : g.usSpeed, 1e-6);
        }
    }
}

TEST_F(Card, TelemetryCommandFormats)
{
    const QString cli = Cli();
    const TCardRecording& mov = (*s_made)[1];
    ASSERT_EQ(mov.strContainer, "MOV");
    const auto recPtr = Read(mov);
    const TFileData& rec = *recPtr;

    const ToolRun json = RunTool(cli, {"telemetry", mov.strFront});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(o["file"].toString(), mov.strFront);
    EXPECT_TRUE(o["result"].toBool());
    EXPECT_TRUE(o["complete"].toBool());
    EXPECT_EQ(o["sensorCount"].toInt(), kSeconds * 10);
    ASSERT_EQ(o["gps"].toArray().size(), kSeconds);
    // This fix must have a time, because the utc pattern below does not match the null written for
    // a fix without one.
    const QJsonObject fix = o["gps"].toArray().at(1).toObject();
    for (const char* k : {"lat", "lon", "alt", "speed", "utc", "direction", "valid", "version", "reserved", "year",
                          "month", "day", "hour", "minute", "second"})
        EXPECT_TRUE(fix.contains(k)) << k;
    EXPECT_DOUBLE_EQ(fix["lat"].toDouble(), rec.arrGPSDATA[1].dwLat);
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(fix["utc"].toString()).hasMatch());
    EXPECT_EQ(o["gsensor"].toArray().size(), kSeconds * 10);
    // A graph entry is an array in the order x, y, z, so element 1 is y.
    EXPECT_EQ(o["graph"].toArray().at(3).toArray().at(1).toInt(), rec.arrGSENGraph[3].y);

    const ToolRun csv = RunTool(cli, {"telemetry", mov.strFront, "--format", "csv"});
    EXPECT_EQ(csv.code, 0);
    // One header line and one row per fix, each ended by a newline, the last included.
    EXPECT_EQ(csv.out.count('\n'), kSeconds + 1);
    EXPECT_TRUE(csv.out.startsWith("lat,lon,alt,speed,utc,"));

    QTemporaryDir out;
    for (const char* format : {"gpx", "kml"}) {
        // In KML only a fix with a time gets a gx:coord, so the count below also needs every fix
        // of these two recordings to be timed.
        for (const TCardRecording* r : std::vector<const TCardRecording*>{&mov, &(*s_made)[2]}) {
            const ToolRun x = RunTool(cli, {"telemetry", r->strFront, "--format", format});
            ASSERT_EQ(x.code, 0);
            const QString path = out.path() + "/t." + format;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(x.out);
            // Closing flushes the buffered bytes. Without it xmllint could read an incomplete
            // file.
            f.close();
            EXPECT_EQ(RunTool("xmllint", {"--noout", path}).code, 0) << format;
            // The std::string makes this a comparison of text and not of two pointers.
            EXPECT_EQ(x.out.count(format == std::string("gpx") ? "<trkpt " : "<gx:coord>"), kSeconds) << format;
        }
    }

    // A file that cannot be read gives exit code 1, a message on stderr and nothing on stdout, so
    // a caller never takes partial output for data. Bad arguments give 2 instead, as the next test
    // checks.
    const ToolRun missing = RunTool(cli, {"telemetry", s_dir->path() + "/none.MOV"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_TRUE(missing.out.isEmpty());
    const ToolRun unknown = RunTool(cli, {"telemetry", s_dir->path() + "/x.mkv"});
    EXPECT_EQ(unknown.code, 1);
}

TEST(MakeCardCommand, RejectsBadArguments)
{
    const QString cli = Cli();
    QTemporaryDir dir;
    // Each list has one fault: no folder, a malformed size, a zero, an unknown option, a value not
    // accepted, or an option without its value.
    for (const QStringList& args :
         {QStringList{"make-card"}, QStringList{"make-card", dir.path(), "--front", "12x"},
          QStringList{"make-card", dir.path(), "--seconds", "0"}, QStringList{"make-card", dir.path(), "--bogus"},
          QStringList{"make-card", dir.path(), "--codec", "vp9"}, QStringList{"make-card", dir.path(), "--rear-codec"},
          QStringList{"make-card", dir.path(), "--fps", "0"},
          QStringList{"make-card", dir.path(), "--preset", "placebo"}})
        EXPECT_EQ(RunTool(cli, args).code, 2) << args.join(' ').toStdString();
    // Arguments must be checked before anything is written, so the folder is still empty after all
    // the refusals.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
