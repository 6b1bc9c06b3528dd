/*
 * Builds small MOV files in memory, writes them to a temporary folder and checks what
 * ReadMovTelemetry gets from them: GPS samples, G-sensor samples, graph values and the sample
 * count. GpsRecords and GsenPayload make the record bytes, Box puts a size and a type before them,
 * and MovFile sets the boxes between filler. Constructing a Read runs the reader at once and keeps
 * its results for the checks. Sizes are given to Box separately from the payload, so a test can
 * announce more or fewer bytes than the file holds.
 */
#include "ByteSearch.h"
#include "FieldDecoding.h"
#include "Fixture.h"
#include "TelemetryReaders.h"

#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Each record differs from the one before, so a lost or swapped one shows: the latitude grows by
// 100, which is one degree in ddmm.mmmm form, and the low speed byte by 1. With 300 records that
// byte wraps after 255, so such a file suits only tests that count samples.
Bytes GpsRecords(int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i) {
        GpsRec r;
        r.lat = 3733.1234 + 100 * i;
        r.speedLo = static_cast<uint8_t>(10 + i);
        b += r.Encode();
    }
    return b;
}

// The size goes in as given and is not compared with the payload, which is how the tests make
// zero, negative and overlong boxes.
Bytes Box(const char* type, int32_t size, const Bytes& payload) { return BE32(size) + type + payload; }

// After the four skipped bytes each value becomes three bytes: x, its negative and 16. The value 4
// gives 04 FC 10, so a reader that swaps axes or loses the sign is caught.
Bytes GsenPayload(std::initializer_list<int> xs)
{
    Bytes b = "\x01\x02\x03\x04";  // skipped
    for (int x : xs) b += Hex({x & 0xFF, (-x) & 0xFF, 16});
    return b;
}

// ftyp-like lead-in, the telemetry boxes, and a tail that stands for the rest.
Bytes MovFile(const Bytes& gps, const Bytes& gsen)
{
    // The tail is made of 'z' so that a read running past the last box picks up a byte the tests
    // can recognise.
    return Box("ftyp", 16, "qt  \0\0\0\0") + Filler(3000) + Box("gpsa", 12, "\x01\x20\0\0") + gps +
           Box("gsea", 12, Bytes(4, '\5')) + gsen + Filler(100, 'z');
}

// The count starts at -1, a value no finished count has, so a test can tell a stored 0 from a
// count that was left alone.
struct Read {
    TFileData rec;
    std::atomic<int> count{-1};
    bool result = false;
    Read(const std::string& path, const std::string& exe = "")
    {
        TReaderEnv env{exe, nullptr, &count};
        result = ReadMovTelemetry(path, rec, env);
    }
};

}  // namespace

TEST(MovReader, GpsBoxSizes)
{
    struct Case {
        int32_t size;
        int records;  // records present in the file
        bool result;
        size_t samples;
    };
    // A record takes 32 bytes after the 8-byte header: 40 holds one and 9608 = 8 + 300 * 32 holds
    // the 300 that are still accepted. One byte more makes the reader return false with no samples
    // at all. Sizes below 8, negative ones too, count as an empty box and the reading goes on to
    // the G-sensor data.
    const Case cases[] = {{8, 0, true, 0},       {40, 1, true, 1}, {9608, 300, true, 300},
                          {9609, 300, false, 0}, {7, 0, true, 0},  {-100, 0, true, 0}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write(
            "a.MOV", MovFile(Box("gps0", c.size, GpsRecords(c.records)), Box("gsen", 14, GsenPayload({1, 2}))));
        Read r(path);
        EXPECT_EQ(r.result, c.result) << c.size;
        EXPECT_EQ(r.rec.arrGPSDATA.size(), c.samples) << c.size;
        EXPECT_EQ(r.rec.arrGSENDATA.size(), c.result ? 2u : 0u) << "size out of range reads no G-sensor samples";
        EXPECT_TRUE(r.rec.IsComplete());
    }
}

TEST(MovReader, DecodesRecordsAndSamples)
{
    TempDir dir;
    const std::string path = dir.Write(
        "a.mov", MovFile(Box("gps0", 8 + 64, GpsRecords(2)), Box("gsen", 8 + 4 + 12, GsenPayload({0, 4, 10, 12}))));
    Read r(path);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 2u);
    // 3733.1234 is 37 degrees and 33.1234 minutes, and 33.1234 / 60 = 0.552057. The second record
    // is 100 higher and so exactly one degree further.
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLat, 37.552057);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLat, 38.552057);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLon, 127.004167);
    EXPECT_EQ(r.rec.arrGPSDATA[1].usSpeed, 11);
    EXPECT_EQ(r.rec.arrGPSDATA[0].lAltitude, 100);
    EXPECT_EQ(FormatDateTime(r.rec.arrGPSDATA[0].sUTC), "2019-06-15 10:30:45");
    // The count covers the whole payload (16 bytes = 5 samples), so the last
    // sample runs past the box into the bytes that follow it.
    ASSERT_EQ(r.rec.arrGSENDATA.size(), 5u);
    EXPECT_EQ(r.rec.arrGSENDATA[1].x, 4);
    EXPECT_EQ(r.rec.arrGSENDATA[1].y, -4);
    EXPECT_EQ(r.rec.arrGSENDATA[1].z, 16);
    EXPECT_EQ(r.rec.arrGSENDATA[4].x, 'z');
    EXPECT_EQ(r.count.load(), 5);
    ASSERT_EQ(r.rec.arrGSENGraph.size(), 5u);
    EXPECT_EQ(r.rec.arrGSENGraph[0].x, 2);
    EXPECT_EQ(r.rec.arrGSENGraph[2].x, 10);
    EXPECT_EQ(r.rec.arrGSENGraph[3].x, 8);
}

// The expected counts follow (size - 8) / 3 rounded toward zero: 20 gives 4, 11 gives 1, 10 gives
// 0. Size 5 gives -1, which has to come out as an empty array and a stored count of 0.
TEST(MovReader, GSensorBoxSizes)
{
    struct Case {
        int32_t size;
        int samples;
    };
    // 20: four samples from U+8 to U+19; 6 to 10: none; 5 and less (a negative
    // count): none, and the reading goes on.
    const Case cases[] = {{20, 4}, {6, 0}, {10, 0}, {11, 1}, {5, 0}, {0, 0}, {-300, 0}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write(
            "a.MOV", MovFile(Box("gps0", 40, GpsRecords(1)), Box("gsen", c.size, GsenPayload({3, 4, 5, 6}))));
        Read r(path);
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.rec.arrGSENDATA.size(), static_cast<size_t>(c.samples)) << c.size;
        EXPECT_EQ(r.rec.arrGSENGraph.size(), static_cast<size_t>(c.samples)) << c.size;
        EXPECT_EQ(r.count.load(), c.samples) << c.size;
        EXPECT_EQ(r.rec.arrGPSDATA.size(), 1u);
        EXPECT_TRUE(r.rec.IsComplete());
    }
}

// A gps0 box counts only if it comes after the first gpsa, when there is one, and gsen depends on
// gsea in the same way. Without the leading tag the search for the data box covers the file from
// its start.
TEST(MovReader, TagOrder)
{
    const Bytes gps = Box("gps0", 40, GpsRecords(1));
    // Size 15 announces two samples but the payload holds one. Where this box ends the file, one
    // whole sample is left to read.
    const Bytes gsen = Box("gsen", 15, GsenPayload({1}));
    struct Case {
        const char* name;
        Bytes file;
        size_t gpsSamples, gsenSamples;
    };
    const Case cases[] = {
        {"gps0 without gpsa", Filler(100) + gps + gsen, 1, 1},
        {"gpsa after the only gps0", Filler(100) + gps + Box("gpsa", 8, "") + gsen, 0, 1},
        {"gsea after the only gsen", Filler(100) + gps + gsen + Box("gsea", 8, ""), 1, 0},
        {"no telemetry", Filler(5000), 0, 0},
        {"gps0 at offset 0", "gps0" + GpsRecords(1), 0, 0},  // size from before the file: 0
    };
    for (const Case& c : cases) {
        TempDir dir;
        Read r(dir.Write("x.MOV", c.file));
        EXPECT_EQ(r.rec.arrGPSDATA.size(), c.gpsSamples) << c.name;
        EXPECT_EQ(r.rec.arrGSENDATA.size(), c.gsenSamples) << c.name;
        EXPECT_TRUE(r.rec.IsComplete()) << c.name;
    }
}

TEST(MovReader, TruncatedFileYieldsOnlyWholeRecords)
{
    TempDir dir;
    // The box announces 10 records; the file ends 10 bytes into the fourth.
    const Bytes file = Filler(200) + Box("gpsa", 8, "") + Box("gps0", 8 + 320, GpsRecords(4)).substr(0, 8 + 96 + 10);
    Read r(dir.Write("t.MOV", file));
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.rec.arrGPSDATA.size(), 3u);
    // 3733.1234 + 200 is the third record's latitude, so the three samples kept are the first
    // three in order.
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[2].dwLat, 39.552057);

    // The same for the G-sensor samples, whose size has no upper limit.
    const Bytes file2 = Filler(200) + Box("gsen", 0x7FFFFFF0, GsenPayload({1, 2, 3}));
    Read r2(dir.Write("t2.MOV", file2));
    EXPECT_EQ(r2.rec.arrGSENDATA.size(), 3u);
    EXPECT_EQ(r2.count.load(), 3);
}

TEST(MovReader, BadRecordsDoNotStopTheRest)
{
    GpsRec good, badTime, badLat;
    badTime.time[1] = 13;  // month 13
    badLat.lat = 1e300;
    // The two bad records sit between good ones, so the last sample shows whether decoding went on
    // and kept its position.
    const Bytes records = good.Encode() + badTime.Encode() + badLat.Encode() + good.Encode();
    TempDir dir;
    Read r(dir.Write("b.MOV", Filler(64) + Box("gps0", 8 + 128, records) + Box("gsen", 14, GsenPayload({1, 2}))));
    EXPECT_TRUE(r.result);
    // The record too large to round keeps its place as the empty sample, so the
    // fix after it is still the fourth second.
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 4u);
    EXPECT_FALSE(r.rec.arrGPSDATA[1].bTimed);  // month 13: no time, and no other in its place
    EXPECT_FALSE(IsEmptyFix(r.rec.arrGPSDATA[1]));
    EXPECT_TRUE(IsEmptyFix(r.rec.arrGPSDATA[2]));
    EXPECT_EQ(r.rec.arrGPSDATA[2].lAltitude, 0);
    EXPECT_EQ(r.rec.arrGPSDATA[2].usSpeed, 0);
    EXPECT_FALSE(IsEmptyFix(r.rec.arrGPSDATA[3]));
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[3].dwLat, r.rec.arrGPSDATA[0].dwLat);
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 2u);
}

// The open fails before the record is touched: the two samples already there stay, and the record
// is not marked complete.
TEST(MovReader, OpenFailureLeavesTheRecordAlone)
{
    TFileData rec;
    rec.arrGPSDATA.resize(2);
    TReaderEnv env;
    EXPECT_THROW(ReadMovTelemetry("/nonexistent/x.MOV", rec, env), std::system_error);
    EXPECT_FALSE(rec.IsComplete());
    EXPECT_EQ(rec.arrGPSDATA.size(), 2u);
}

TEST(MovReader, CancelledReadStillCompletes)
{
    TempDir dir;
    const std::string path = dir.Write("c.MOV",
                                       MovFile(Box("gps0", 40, GpsRecords(1)), Box("gsen", 14, GsenPayload({1, 2}))));
    TFileData rec;
    // The flag is set before the reading starts, so the reader's first look at it ends the work.
    // Unlike a failed open, a cancelled read still marks the record complete.
    std::atomic<bool> stop{true};
    TReaderEnv env{"", &stop, nullptr};
    EXPECT_THROW(ReadMovTelemetry(path, rec, env), TReadCancelled);
    EXPECT_TRUE(rec.IsComplete());
}
