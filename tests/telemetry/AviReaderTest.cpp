/*
 * Builds small AVI files in memory and checks what ReadAviTelemetry makes of them. The byte
 * helpers form chunks, records and a RIFF file, and Read writes that file to a temporary folder,
 * runs the reader at once and keeps the result, the filled record, the counter and the log for the
 * test to inspect. The cases cover wrong signatures, declared sizes that disagree with the data,
 * files without telemetry, and agreement with the MOV reader on the same payload.
 */
#include "Fixture.h"
#include "TelemetryReaders.h"

#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The size is written as given and not taken from data, so a case can declare a length that is cut
// short, far too large or negative.
Bytes Chunk(const char* code, int32_t size, const Bytes& data) { return code + LE32(size) + data; }

// Each record has its own longitude: 12700.25, 12800.25, 12900.25 and so on, so a skipped or
// swapped record shows in the values.
Bytes Records(int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i) {
        GpsRec r;
        r.lon = 12700.25 + 100 * i;
        b += r.Encode();
    }
    return b;
}

Bytes Avi(const Bytes& body)
{
    return "RIFF" + LE32(static_cast<int32_t>(body.size() + 4)) + "AVI " + Filler(500) + body;
}

struct Read {
    TempDir dir;
    TFileData rec;
    // No sample count can be -1, so a test can tell an untouched counter from one set to 0.
    std::atomic<int> count{-1};
    bool result = false;
    explicit Read(const Bytes& file)
    {
        // The stale sizes 7 and 9 show whether a reading cleared the lists, refilled them or left
        // them alone.
        rec.arrGPSDATA.resize(7);  // what an earlier reading left
        rec.arrGSENDATA.resize(9);
        TReaderEnv env{dir.Path(), nullptr, &count};
        result = ReadAviTelemetry(dir.Write("r.AVI", file), rec, env);
    }
    std::string Log() const { return dir.Read("DebugFile.txt"); }
};

}  // namespace

TEST(AviReader, SignatureMustBeRiff)
{
    // The chunk follows the head directly, so "RIF" becomes "RIFg" in the file. The file that
    // really ends after three bytes is the separate case below.
    for (const Bytes& head : {Bytes("RIFX"), Bytes("riff"), Bytes("RIF"), Bytes(""), Bytes("AVI ")}) {
        Read r(head + Chunk("gps0", 32, Records(1)));
        EXPECT_FALSE(r.result) << head;
        EXPECT_TRUE(r.rec.IsComplete());
        EXPECT_EQ(r.rec.arrGPSDATA.size(), 7u);  // unchanged
        EXPECT_EQ(r.rec.arrGSENDATA.size(), 9u);
        EXPECT_EQ(r.Log(), "");
    }
    Read shortFile("RIF");
    EXPECT_FALSE(shortFile.result);
    EXPECT_TRUE(shortFile.rec.IsComplete());
}

TEST(AviReader, GpsSizes)
{
    struct Case {
        int32_t size;
        int present;
        size_t samples;
    };
    // A record takes 32 bytes and only whole ones count: 31 gives 0 samples, and 9632 / 32 gives
    // 301.
    const Case cases[] = {{32, 1, 1},
                          {31, 1, 0},
                          {9632, 301, 301},
                          {0, 0, 0},
                          // Beyond the file: only the records it holds. Negative: none.
                          {0x7FFFFFFF, 2, 2},
                          {-32, 1, 0},
                          {-1000000, 1, 0}};
    for (const Case& c : cases) {
        Read r(Avi(Chunk("gpsa", 4, "\x01\x20\0\0") + Chunk("gps0", c.size, Records(c.present)) +
                   Chunk("gsen", 6, Hex({1, 2, 3, 4, 5, 6}))));
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.rec.arrGPSDATA.size(), c.samples) << c.size;
        EXPECT_EQ(CountLines(r.Log(), "intTotalGPSSize : " + std::to_string(c.samples)), 1) << r.Log();
        EXPECT_EQ(r.rec.arrGSENDATA.size(), 2u) << "G-sensor part still runs";
    }
}

TEST(AviReader, GSensorSizes)
{
    struct Case {
        int32_t size;
        int present;
        size_t samples;
    };
    // A sample takes 3 bytes, so a size of 13 gives 4 although the data holds a fifth. A size
    // beyond the file gives the 3 samples present.
    const Case cases[] = {{12, 4, 4}, {0, 2, 0}, {13, 5, 4}, {0x7FFFFFFF, 3, 3}, {-3, 2, 0}, {-999, 2, 0}};
    for (const Case& c : cases) {
        Read r(Avi(Chunk("gsea", 4, "\x05\0\0\0") + Chunk("gsen", c.size, Bytes(3 * c.present, '\x10'))));
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.rec.arrGSENDATA.size(), c.samples) << c.size;
        EXPECT_EQ(r.rec.arrGSENGraph.size(), c.samples) << c.size;
        EXPECT_EQ(r.count.load(), static_cast<int>(c.samples));
        EXPECT_EQ(CountLines(r.Log(), "intTotalGSENSize : " + std::to_string(c.samples)), 1) << r.Log();
        // There is no gps0 chunk here, yet the 7 stale fixes must go. Only a failed signature
        // keeps the old lists.
        EXPECT_TRUE(r.rec.arrGPSDATA.empty());
    }
}

TEST(AviReader, NoTelemetryChunks)
{
    Read r(Avi(Filler(10000)));
    EXPECT_TRUE(r.result);
    EXPECT_TRUE(r.rec.arrGPSDATA.empty());
    EXPECT_TRUE(r.rec.arrGSENDATA.empty());
    EXPECT_EQ(r.count.load(), -1);  // not touched
    EXPECT_EQ(r.Log(), "");
    EXPECT_TRUE(r.rec.IsComplete());
}

TEST(AviReader, SamePayloadAsMovGivesSameValues)
{
    const Bytes records = Records(3);
    // Four samples of three signed bytes, in the order x, y, z. The first is 0, -16, -128.
    const Bytes samples = Hex({0, 0xF0, 0x80, 4, 1, 2, 10, 2, 3, 12, 3, 4});
    Read avi(Avi(Chunk("gps0", 96, records) + Chunk("gsen", 12, samples)));

    TempDir dir;
    TFileData mov;
    TReaderEnv env;
    ReadMovTelemetry(
        dir.Write("m.MOV", BE32(104) + "gps0" + records + BE32(8 + 12) + "gsen" + Bytes(4, '\0') + samples), mov, env);

    ASSERT_EQ(avi.rec.arrGPSDATA.size(), 3u);
    ASSERT_EQ(mov.arrGPSDATA.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(avi.rec.arrGPSDATA[i].dwLat, mov.arrGPSDATA[i].dwLat);
        EXPECT_EQ(avi.rec.arrGPSDATA[i].dwLon, mov.arrGPSDATA[i].dwLon);
        EXPECT_EQ(avi.rec.arrGPSDATA[i].sUTC, mov.arrGPSDATA[i].sUTC);
    }
    // 12900.25 means 129 degrees and 0.25 minutes, and 0.25 / 60 is 0.004167.
    EXPECT_DOUBLE_EQ(avi.rec.arrGPSDATA[2].dwLon, 129.004167);
    ASSERT_EQ(avi.rec.arrGSENDATA.size(), 4u);
    ASSERT_EQ(mov.arrGSENDATA.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(avi.rec.arrGSENDATA[i].x, mov.arrGSENDATA[i].x);
        EXPECT_EQ(avi.rec.arrGSENGraph[i].x, mov.arrGSENGraph[i].x);
        EXPECT_EQ(avi.rec.arrGSENGraph[i].z, mov.arrGSENGraph[i].z);
    }
    EXPECT_EQ(avi.rec.arrGSENDATA[0].y, -16);
    // The raw x of this sample is 12, so the graph list holds derived values and not a copy.
    EXPECT_EQ(avi.rec.arrGSENGraph[3].x, 8);
}

TEST(AviReader, MissingFileThrows)
{
    TFileData rec;
    TReaderEnv env;
    // A file that cannot be opened throws and leaves the record incomplete, whereas a wrong
    // signature returns false and completes it.
    EXPECT_THROW(ReadAviTelemetry("/nonexistent/a.avi", rec, env), std::system_error);
    EXPECT_FALSE(rec.IsComplete());
}
