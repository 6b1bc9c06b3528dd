// Crafted and odd inputs to the readers: files packed with tags, records that do
// not decode, and paths that are no regular files, through the readers and
// through vistrak-cli telemetry.
#include "ByteSearch.h"
#include "FieldDecoding.h"
#include "Fixture.h"
#include "GraphPoints.h"
#include "TelemetryReaders.h"
#include "ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The bytes in memory, counting what a reader takes from them.
class CountingSource final : public TByteSource {
public:
    explicit CountingSource(const Bytes& b) : m_inner(b.data(), b.size()) {}
    int64_t Size() const override { return m_inner.Size(); }
    size_t ReadAt(int64_t off, void* dst, size_t n) override
    {
        const size_t got = m_inner.ReadAt(off, dst, n);
        m_read += got;
        return got;
    }
    uint64_t read() const { return m_read; }

private:
    TMemorySource m_inner;
    uint64_t m_read = 0;
};

Bytes Repeat(const Bytes& unit, size_t total)
{
    Bytes out;
    out.reserve(total);
    while (out.size() + unit.size() <= total) out += unit;
    return out;
}

constexpr size_t kTenMiB = 10u << 20;

ToolRun RunCli(const QStringList& args) { return RunTool(Cli(), args, 60000); }

}  // namespace

TEST(PackedTags, WholeRecordsBackToBackAreAllReadInOnePass)
{
    // 10 MiB of whole MP4 records: every one is decoded, and the file is read
    // about once (a search that took a fresh block per tag read it ~200 times).
    Mp4Rec r;
    for (auto& sample : r.g)
        for (int32_t& v : sample) v *= 37;  // changes that give graph points other than 0
    const Bytes file = Repeat(r.Encode(), kTenMiB);
    const size_t records = file.size() / 148;
    CountingSource src(file);
    TFileData rec;
    std::atomic<int> count{-1};
    ReadMp4TelemetryFrom(src, "packed.MP4", rec, TReaderEnv{"", nullptr, &count});
    EXPECT_TRUE(rec.IsComplete());
    EXPECT_EQ(rec.arrGPSDATA.size(), records);
    EXPECT_EQ(rec.arrGSENDATA.size(), 5 * records);
    EXPECT_EQ(rec.arrGSENGraph.size(), 5 * records);
    EXPECT_EQ(count.load(), static_cast<int>(5 * records));
    EXPECT_DOUBLE_EQ(rec.arrGPSDATA.back().dwLat, 37.558333);
    EXPECT_LE(src.read(), file.size() + file.size() / 8) << "bytes read for " << file.size();
    // The points derived record by record while the arrays grew are those of the
    // whole sample array.
    const std::vector<TGSensorData> whole = Mp4GraphPoints(rec.arrGSENDATA);
    size_t differ = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const TGSensorData &a = rec.arrGSENGraph[i], &b = whole[i];
        differ += a.x != b.x || a.y != b.y || a.z != b.z || a.min != 0 || a.dX != 0;
    }
    EXPECT_EQ(differ, 0u);
}

TEST(PackedTags, TheSampleCapEndsALoopOfRecordsThatDoNotDecode)
{
    // "freeGPS" back to back: 1.5 million tags whose records overlap and do not
    // decode (the longitude is too large to round). The cap of 2^20 samples ends
    // the walk after 2^20 / 5 tags, about 1.4 MiB into the file.
    const Bytes file = Repeat("freeGPS", kTenMiB);
    CountingSource src(file);
    TFileData rec;
    rec.arrGSENDATA.resize(3);
    ReadMp4TelemetryFrom(src, "packed.MP4", rec, TReaderEnv{});
    EXPECT_TRUE(rec.IsComplete());
    EXPECT_TRUE(rec.arrGPSDATA.empty());
    EXPECT_TRUE(rec.arrGSENDATA.empty());
    const uint64_t capEnd = (kMaxTelemetrySamples / 5) * 7;
    EXPECT_LT(src.read(), 2 * capEnd + (1u << 20)) << "bytes read for a cap at offset " << capEnd;

    // The same bytes as MOV and AVI: one pass for the four tags, none found.
    for (int avi = 0; avi < 2; ++avi) {
        const Bytes tagLike = (avi ? "RIFF" : "") + Repeat("gsan", kTenMiB);
        CountingSource s(tagLike);
        TFileData r;
        if (avi) EXPECT_TRUE(ReadAviTelemetryFrom(s, r, TReaderEnv{}));
        else EXPECT_TRUE(ReadMovTelemetryFrom(s, r, TReaderEnv{}));
        EXPECT_TRUE(r.arrGPSDATA.empty());
        EXPECT_LE(s.read(), tagLike.size() + 8);
    }
}

TEST(UndecodableGpsRecord, KeepsItsPlaceAsTheEmptyFix)
{
    // Records 0, 1 and 3 decode; record 2's latitude is too large to round.
    GpsRec good, bad;
    bad.lat = 1e300;
    const Bytes gps = good.Encode() + good.Encode() + bad.Encode() + good.Encode();
    TempDir dir;
    const std::string avi = dir.Write("e.AVI", "RIFF" + Filler(60) + "gps0" + LE32(128) + gps);
    TFileData rec;
    EXPECT_TRUE(ReadAviTelemetry(avi, rec, TReaderEnv{}));
    ASSERT_EQ(rec.arrGPSDATA.size(), 4u);
    EXPECT_EQ(std::vector<bool>({IsEmptyFix(rec.arrGPSDATA[0]), IsEmptyFix(rec.arrGPSDATA[1]),
                                 IsEmptyFix(rec.arrGPSDATA[2]), IsEmptyFix(rec.arrGPSDATA[3])}),
              std::vector<bool>({false, false, true, false}));
    EXPECT_TRUE(IsEmptyFix(TGPSDATA{}));
    TGPSDATA atZero;  // a fix at 0,0 that carries a date is no empty sample
    SetFixTime(atZero, 2019, 6, 15, 12, 0, 0);
    EXPECT_FALSE(IsEmptyFix(atZero));

    // The CLI: JSON keeps the place (four fixes, the third all zero); the track
    // formats hold the three fixes only.
    const ToolRun json = RunCli({"telemetry", QString::fromStdString(avi)});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray fixes = QJsonDocument::fromJson(json.out).object()["gps"].toArray();
    ASSERT_EQ(fixes.size(), 4);
    EXPECT_EQ(fixes[2].toObject()["lat"].toDouble(), 0);
    EXPECT_EQ(fixes[2].toObject()["valid"].toInt(), 0);
    EXPECT_DOUBLE_EQ(fixes[3].toObject()["lat"].toDouble(), rec.arrGPSDATA[3].dwLat);
    struct Case {
        const char* format;
        const char* perFix;
    };
    for (const Case& c :
         {Case{"gpx", "<trkpt "}, Case{"kml", "<gx:coord>"}, Case{"kml", "<when>"}, Case{"csv", "\n"}}) {
        const ToolRun r = RunCli({"telemetry", QString::fromStdString(avi), "--format", c.format});
        ASSERT_EQ(r.code, 0) << c.format;
        const int header = std::string(c.format) == "csv" ? 1 : 0;
        EXPECT_EQ(r.out.count(c.perFix), 3 + header) << c.format << " " << c.perFix;
        EXPECT_FALSE(r.out.contains("lat=\"0\"")) << c.format;
    }
}

TEST(NotARegularFile, FifoAndDeviceAreRefusedAtOnceWithTheReason)
{
    TempDir dir;
    const std::string fifo = dir.Path() + "pipe.MOV";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir.Path() + "zero.AVI";
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    const std::string folder = dir.Path() + "folder.MP4";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    struct Case {
        std::string path;
        const char* kind;
    };
    for (const Case& c : {Case{fifo, "a FIFO"}, Case{device, "a character device"}}) {
        // Opening a FIFO for reading would wait for a writer; a test that hangs here fails.
        TFileData rec;
        try {
            ReadTelemetryByExtension(c.path, rec, TReaderEnv{});
            ADD_FAILURE() << c.path << " was read";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::error_code(kNotRegularFile, FileKindCategory())) << c.path;
            EXPECT_NE(std::string(e.what()).find(c.kind), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(rec.IsComplete());  // as for any open failure: the loader marks it
        EXPECT_TRUE(rec.arrGPSDATA.empty());

        const ToolRun r = RunCli({"telemetry", QString::fromStdString(c.path)});
        EXPECT_EQ(r.code, 1) << c.path;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.kind)) << r.err.toStdString();
    }
    TFileData rec;
    EXPECT_THROW(ReadTelemetryByExtension(folder, rec, TReaderEnv{}), std::system_error);
    EXPECT_THROW(ReadFileRange(fifo, 0, 4), std::system_error);
}
