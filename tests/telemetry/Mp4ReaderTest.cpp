/*
 * Checks ReadMp4Telemetry on files made of encoded records between filler, and the choice of a
 * reader by file extension. Mp4 builds the bytes; constructing a Read writes them to a temporary
 * folder, runs the reader and keeps the record, the sample count and the folder, where Trace finds
 * the text the reader left. The G-sensor arrays are filled before the run, so the tests can tell
 * replaced data from data left alone.
 */
#include "FieldDecoding.h"
#include "Fixture.h"
#include "TelemetryReaders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// An MP4-like file: records in 'free' atoms between filler.
Bytes Mp4(const std::vector<Mp4Rec>& recs, size_t gap = 300)
{
    // The first atom is 24 bytes long: 4 for the size, 8 for the letters and 12 zeros. The gap
    // comes before the first record and after each one, so a gap of 0 puts the records directly
    // behind each other.
    Bytes b = BE32(24) + "ftypisom" + Filler(12, '\0') + Filler(gap);
    for (const Mp4Rec& r : recs) b += BE32(4 + 148) + r.Encode().substr(0) + Filler(gap);
    return b;
}

// The folder is a member so that the media file and the trace outlive the constructor, and tests
// can read the trace or run the reader again.
struct Read {
    TempDir dir;
    TFileData rec;
    std::atomic<int> count{-1};
    std::string name;
    explicit Read(const Bytes& file, const std::string& fileName = "2019_0615_103045_001A.MP4") : name(fileName)
    {
        rec.arrGSENDATA.resize(3);  // left from an earlier reading
        rec.arrGSENGraph.resize(3);
        // The temporary folder stands in for the program's folder, which puts the trace under its
        // temp subfolder, where Trace looks.
        TReaderEnv env{dir.Path(), nullptr, &count};
        ReadMp4Telemetry(dir.Write(fileName, file), rec, env);
    }
    std::string Trace() const { return dir.Read("temp/ZOBRIK_" + name + ".txt"); }
};

}  // namespace

TEST(Mp4Reader, DecodesRecords)
{
    Mp4Rec a, b;
    b.speed = 43.5f;  // halves round to even
    b.lat = -3733.5f;
    a.speed = 42.5f;
    Read r(Mp4({a, b}));
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 2u);
    const TGPSDATA& g = r.rec.arrGPSDATA[0];
    // 3733.5 is 37 degrees and 33.5 minutes, and 33.5 / 60 = 0.558333.
    EXPECT_DOUBLE_EQ(g.dwLat, 37.558333);
    EXPECT_DOUBLE_EQ(g.dwLon, 127.004167);
    EXPECT_EQ(g.usSpeed, 42);
    EXPECT_EQ(r.rec.arrGPSDATA[1].usSpeed, 44);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLat, -37.558333);  // the float's own sign
    EXPECT_EQ(g.wYear, 2019);
    EXPECT_EQ(g.wMonth, 6);
    EXPECT_EQ(g.wDay, 15);
    EXPECT_EQ(g.wHour, 10);
    EXPECT_EQ(g.wMinute, 30);
    EXPECT_EQ(g.wSecond, 45);
    // The same time as sUTC; a record without status letters is not marked valid.
    EXPECT_TRUE(g.bTimed);
    EXPECT_EQ(FormatDateTime(g.sUTC), "2019-06-15 10:30:45");
    EXPECT_EQ(g.lAltitude, 0);
    EXPECT_EQ(g.byValid, 0);
    // Two records of five samples each give 10, not 13: the three old entries are replaced, not
    // added to. Index 6 below is the second sample of the second record.
    ASSERT_EQ(r.rec.arrGSENDATA.size(), 10u);
    EXPECT_EQ(r.rec.arrGSENDATA[6].y, 2);
    EXPECT_EQ(r.rec.arrGSENDATA[9].z, 12);
    EXPECT_EQ(r.count.load(), 10);
    EXPECT_EQ(r.rec.arrGSENGraph.size(), 10u);
    EXPECT_TRUE(r.rec.IsComplete());
    EXPECT_FALSE(r.rec.bProcessing.load());
    EXPECT_EQ(CountLines(r.Trace(), "종료"), 1);
}

// The limit applies to the size of the longitude in degrees, whatever its sign, and exactly 50 is
// still dropped. Dropping the fix leaves the record's five G-sensor samples in place.
TEST(Mp4Reader, LongitudeDecidesWhetherAFixIsKept)
{
    struct Case {
        float lon;
        bool kept;
    };
    // ddmm.mm: 5000 is 50 degrees exactly, 5001 is 50.016667.
    const Case cases[] = {{0, false}, {5000, false}, {-5000, false}, {5001, true}, {-5001, true}, {12700, true}};
    for (const Case& c : cases) {
        Mp4Rec m;
        m.lon = c.lon;
        Read r(Mp4({m}));
        EXPECT_EQ(r.rec.arrGPSDATA.size(), c.kept ? 1u : 0u) << c.lon;
        EXPECT_EQ(r.rec.arrGSENDATA.size(), 5u) << "samples are kept either way";
    }
}

TEST(Mp4Reader, GraphValues)
{
    Mp4Rec m;
    const int xs[5] = {0, 100, 300, 300, 250};
    for (int k = 0; k < 5; ++k) m.g[k][0] = xs[k], m.g[k][1] = -xs[k] / 10, m.g[k][2] = 0;
    Read r(Mp4({m}));
    ASSERT_EQ(r.rec.arrGSENGraph.size(), 5u);
    // For the third sample both axes come out as a tenth of the raw value: x 300 gives 30, and y
    // -30 gives -3.
    const int want[5] = {10, 10, 30, 0, -5};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.rec.arrGSENGraph[k].x, want[k]) << k;
    EXPECT_EQ(r.rec.arrGSENGraph[2].y, -3);
}

// With no record found the reader leaves the old arrays and the count as they were, yet still
// completes the record and writes its closing trace line.
TEST(Mp4Reader, NoTagKeepsGSensorArrays)
{
    Read r(Filler(20000));
    EXPECT_TRUE(r.rec.arrGPSDATA.empty());
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 3u);
    EXPECT_EQ(r.rec.arrGSENGraph.size(), 3u);
    EXPECT_EQ(r.count.load(), -1);
    EXPECT_TRUE(r.rec.IsComplete());
    EXPECT_EQ(CountLines(r.Trace(), "종료"), 1);
    // A second reading of the same file adds a second line.
    TReaderEnv env{r.dir.Path(), nullptr, nullptr};
    ReadMp4Telemetry(r.dir.Path() + r.name, r.rec, env);
    EXPECT_EQ(CountLines(r.Trace(), "종료"), 2);
}

// The search has to go on from just after a found tag. Skipping the whole block would pass over
// the second record.
TEST(Mp4Reader, CloseTagsAreBothDecoded)
{
    Mp4Rec a, b;
    b.hour = 11;
    Read r(Mp4({a, b}, 0));  // the second tag lies inside the first block
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 2u);
    EXPECT_EQ(r.rec.arrGPSDATA[1].wHour, 11);
}

TEST(Mp4Reader, BlockCutByTheEndIsNotDecoded)
{
    Mp4Rec a, b;
    b.hour = 11;
    const Bytes whole = Mp4({a, b}, 50);
    // Taking off 50 removes the filler after b and the other 10 cut into b itself, so only the
    // five samples of a are counted.
    Read r(whole.substr(0, whole.size() - 50 - 10));  // the file ends 10 bytes before b's block ends
    EXPECT_EQ(r.rec.arrGPSDATA.size(), 1u);
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 5u);
    EXPECT_EQ(r.count.load(), 5);
}

// Here the G-sensor samples go with the fix, unlike a record with a small longitude: five records
// leave two fixes and 2 * 5 samples. The good record at the end shows that decoding went on.
TEST(Mp4Reader, ValuesTooLargeToRoundSkipOnlyTheirRecord)
{
    Mp4Rec good, hugeLat, hugeSpeed, nanLon;
    hugeLat.lat = 3e38f;
    hugeSpeed.speed = 3e10f;
    nanLon.lon = std::nanf("");
    Read r(Mp4({good, hugeLat, hugeSpeed, nanLon, good}));
    EXPECT_EQ(r.rec.arrGPSDATA.size(), 2u);
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 10u);
    EXPECT_TRUE(r.rec.IsComplete());
}

// A file that cannot be opened leaves the record marked as processing and not complete.
TEST(Mp4Reader, OpenFailure)
{
    TFileData rec;
    TReaderEnv env;
    EXPECT_THROW(ReadMp4Telemetry("/nonexistent/a.MP4", rec, env), std::system_error);
    EXPECT_TRUE(rec.bProcessing.load());
    EXPECT_FALSE(rec.IsComplete());
}

TEST(ReaderDispatch, ExtensionsInAnyCase)
{
    EXPECT_EQ(ContainerOf("/a/b.avi"), TContainer::Avi);
    EXPECT_EQ(ContainerOf("/a/b.AvI"), TContainer::Avi);
    EXPECT_EQ(ContainerOf("/a/b.mov"), TContainer::Mov);
    EXPECT_EQ(ContainerOf("/a.x/b.Mp4"), TContainer::Mp4);
    // The dot belongs to the folder, so the file itself has no extension.
    EXPECT_EQ(ContainerOf("/a.mp4/b"), TContainer::Unknown);
    EXPECT_EQ(ContainerOf("/a/b.mkv"), TContainer::Unknown);
    TFileData rec;
    // The file does not exist either, but the error is about the argument: the extension is judged
    // before anything is opened.
    EXPECT_THROW(ReadTelemetryByExtension("/a/b.mkv", rec, TReaderEnv{}), std::invalid_argument);
}
