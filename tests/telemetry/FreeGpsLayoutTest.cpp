// The two "freeGPS" record layouts of MP4 recordings: the status and hemisphere
// letters of the long record, the compact record, and records of either kind
// mixed, cut and damaged.
#include "Fixture.h"
#include "TelemetryReaders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Records in boxes of their own between filler, as a camera writes them.
Bytes Box(const Bytes& record, size_t boxSize = 0x200)
{
    return BE32(static_cast<int32_t>(boxSize)) + record + Filler(boxSize - 4 - record.size(), '\0');
}

struct Read {
    TFileData rec;
    std::atomic<int> count{-1};
    explicit Read(const Bytes& file)
    {
        TMemorySource src(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        ReadMp4TelemetryFrom(src, "x.MP4", rec, TReaderEnv{"", nullptr, &count});
    }
};

Bytes Head() { return BE32(24) + "ftypisom" + Filler(12, '\0') + Filler(100); }

}  // namespace

TEST(FreeGpsLetters, LettersDecideFixAndHemispheres)
{
    struct Case {
        const char* letters;
        float lat, lon;
        bool fix;
        double wantLat, wantLon;
    };
    // ddmm.mm: 4851 is 48.85 degrees, 221 is 2.35 degrees (Paris), 3354 and
    // 15112 are 33.9 and 151.2 (Sydney).
    const Case cases[] = {
        {"ANE", 4851, 221, true, 48.85, 2.35},  // within +-50 degrees of longitude: kept
        {"ASE", 3354, 15112, true, -33.9, 151.2},
        {"ANW", 4042.5f, 7400.5f, true, 40.708333, -74.008333},
        {"ASW", 3436, 5822, true, -34.6, -58.366667},
        {"VNE", 4851, 221, false, 0, 0},  // no fix: no position
        {"VSW", 3436, 5822, false, 0, 0},
        {"", 4851, 221, false, 0, 0},  // no letters: the +-50 degree rule
        {"", 3733.5f, 12700.25f, true, 37.558333, 127.004167},
        {"XNE", 4851, 221, false, 0, 0},  // no status letter: as without letters
        {"ANX", 4851, 221, false, 0, 0},
    };
    for (const Case& c : cases) {
        Mp4Rec m;
        m.letters = c.letters;
        m.lat = c.lat;
        m.lon = c.lon;
        Read r(Head() + Box(m.Encode()));
        ASSERT_EQ(r.rec.arrGPSDATA.size(), c.fix ? 1u : 0u) << c.letters << " " << c.lat;
        EXPECT_EQ(r.rec.arrGSENDATA.size(), 5u) << "samples are kept either way";
        EXPECT_EQ(r.rec.sLayout, kLayoutFreeGps);
        if (!c.fix) continue;
        EXPECT_NEAR(r.rec.arrGPSDATA[0].dwLat, c.wantLat, 1e-6) << c.letters;
        EXPECT_NEAR(r.rec.arrGPSDATA[0].dwLon, c.wantLon, 1e-6) << c.letters;
        EXPECT_EQ(r.rec.arrGPSDATA[0].usSpeed, 42) << "the speed as recorded";
    }
}

TEST(FreeGpsLetters, ShortYearsCountFrom2000WhereLettersStand)
{
    struct Case {
        const char* letters;
        int32_t year, want;
    };
    const Case cases[] = {{"ANE", 24, 2024},   {"ANE", 0, 2000},  {"ANE", 99, 2099},
                          {"ANE", 2019, 2019}, {"ANE", 100, 100}, {"", 24, 24}};
    for (const Case& c : cases) {
        Mp4Rec m;
        m.letters = c.letters;
        m.year = c.year;
        Read r(Head() + Box(m.Encode()));
        ASSERT_EQ(r.rec.arrGPSDATA.size(), 1u);
        EXPECT_EQ(r.rec.arrGPSDATA[0].wYear, c.want) << c.letters << " " << c.year;
    }
}

TEST(FreeGpsCompact, DecodesRecords)
{
    Mp4CompactRec a, b;
    b.letters = "ASW";
    b.lat = 3354.0f;
    b.lon = 15112.0f;
    b.knots = 10.5f;  // 19.446 km/h
    b.second = 46;
    b.year = 2019;
    Read r(Head() + Box(a.Encode()) + Box(b.Encode()));
    EXPECT_EQ(r.rec.sLayout, kLayoutFreeGpsCompact);
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 2u);
    const TGPSDATA& g = r.rec.arrGPSDATA[0];
    EXPECT_DOUBLE_EQ(g.dwLat, 48.85);
    EXPECT_DOUBLE_EQ(g.dwLon, 2.35);
    EXPECT_EQ(g.usSpeed, 37);  // 20 knots are 37.04 km/h
    EXPECT_EQ(g.wYear, 2019);
    EXPECT_EQ(g.wMonth, 6);
    EXPECT_EQ(g.wDay, 15);
    EXPECT_EQ(g.wHour, 10);
    EXPECT_EQ(g.wMinute, 30);
    EXPECT_EQ(g.wSecond, 45);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLat, -33.9);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLon, -151.2);
    EXPECT_EQ(r.rec.arrGPSDATA[1].usSpeed, 19);
    EXPECT_EQ(r.rec.arrGPSDATA[1].wSecond, 46);
    // One sample a record, in the long record's counts: 1 g is 1000.
    ASSERT_EQ(r.rec.arrGSENDATA.size(), 2u);
    EXPECT_EQ(r.rec.arrGSENDATA[0].x, 250);
    EXPECT_EQ(r.rec.arrGSENDATA[0].y, -500);
    EXPECT_EQ(r.rec.arrGSENDATA[0].z, 1000);
    EXPECT_EQ(r.rec.arrGSENGraph.size(), 2u);
    EXPECT_EQ(r.count.load(), 2);
    EXPECT_TRUE(r.rec.IsComplete());
}

TEST(FreeGpsCompact, OneGDrawsAsInTheLongRecord)
{
    // The same accelerations in both layouts give the same samples and graph
    // points (multiples of 1/8 g, whole in both units).
    const int32_t gs[4][3] = {{0, 0, 256}, {128, -64, 256}, {-256, 32, 288}, {512, 0, 192}};
    Bytes compact = Head(), long_ = Head();
    for (const auto& v : gs) {
        Mp4CompactRec c;
        c.g[0] = v[0], c.g[1] = v[1], c.g[2] = v[2];
        compact += Box(c.Encode());
    }
    Mp4Rec m;
    m.letters = "ANE";
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a) m.g[k][a] = gs[k][a] * 1000 / 256;
    m.g[4][0] = m.g[3][0], m.g[4][1] = m.g[3][1], m.g[4][2] = m.g[3][2];
    long_ += Box(m.Encode());
    Read rc(compact), rl(long_);
    ASSERT_EQ(rc.rec.arrGSENDATA.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rc.rec.arrGSENDATA[i].x, rl.rec.arrGSENDATA[i].x) << i;
        EXPECT_EQ(rc.rec.arrGSENDATA[i].y, rl.rec.arrGSENDATA[i].y) << i;
        EXPECT_EQ(rc.rec.arrGSENDATA[i].z, rl.rec.arrGSENDATA[i].z) << i;
        EXPECT_EQ(rc.rec.arrGSENGraph[i].x, rl.rec.arrGSENGraph[i].x) << i;
        EXPECT_EQ(rc.rec.arrGSENGraph[i].z, rl.rec.arrGSENGraph[i].z) << i;
    }
}

TEST(FreeGpsCompact, NoFixKeepsTheSample)
{
    Mp4CompactRec v;
    v.letters = "VNE";
    Read r(Head() + Box(v.Encode()));
    EXPECT_TRUE(r.rec.arrGPSDATA.empty());
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 1u);
}

TEST(FreeGpsLayouts, EachRecordByItsOwnLetters)
{
    Mp4CompactRec c;
    Mp4Rec plain, lettered;
    lettered.letters = "ASE";
    lettered.lat = 3354.0f;
    lettered.lon = 15112.0f;
    Read r(Head() + Box(plain.Encode()) + Box(c.Encode()) + Box(lettered.Encode()) + Box(c.Encode()));
    EXPECT_EQ(r.rec.sLayout, kLayoutFreeGps);  // the first record's
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 4u);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLat, 37.558333);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLat, 48.85);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[2].dwLat, -33.9);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[3].dwLon, 2.35);
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 12u);
}

TEST(FreeGpsLayouts, DamagedRecordsDropNothingAfterThem)
{
    // Each damaged record adds nothing (or, for a long record whose letters are
    // broken, what the record holds without them); every good record after it is read.
    Mp4CompactRec good, hugeLat, nanLon, hugeSpeed;
    hugeLat.lat = 3e38f;
    nanLon.lon = std::nanf("");
    hugeSpeed.knots = 3e9f;
    Mp4Rec goodLong, hugeLong;
    goodLong.letters = "ANE";
    hugeLong.letters = "ANE";
    hugeLong.lon = 3e38f;
    const Bytes cutCompact = Mp4CompactRec{}.Encode().substr(0, 60);
    Read r(Head() + Box(good.Encode()) + Box(hugeLat.Encode()) + Box(good.Encode()) + Box(nanLon.Encode()) +
           Box(hugeSpeed.Encode()) + Box(hugeLong.Encode()) + Box(goodLong.Encode()) + Box(good.Encode()) + cutCompact);
    EXPECT_EQ(r.rec.arrGPSDATA.size(), 4u);
    EXPECT_EQ(r.rec.arrGSENDATA.size(), 3u + 5u);
    EXPECT_EQ(r.rec.arrGSENGraph.size(), r.rec.arrGSENDATA.size());
    EXPECT_TRUE(r.rec.IsComplete());
}

TEST(FreeGpsLayouts, CompactRecordNearTheEndIsRead)
{
    // A compact record needs 68 bytes from its tag, not the long record's 148.
    Mp4CompactRec c;
    const Bytes file = Head() + BE32(72) + c.Encode();
    Read whole(file);
    EXPECT_EQ(whole.rec.arrGPSDATA.size(), 1u);
    // A single sample has one graph point, 0 on each axis.
    ASSERT_EQ(whole.rec.arrGSENGraph.size(), 1u);
    EXPECT_EQ(whole.rec.arrGSENGraph[0].x, 0);
    EXPECT_EQ(whole.rec.arrGSENGraph[0].z, 0);
    EXPECT_EQ(whole.count.load(), 1);
    Read cut(file.substr(0, file.size() - 1));
    EXPECT_EQ(cut.rec.arrGPSDATA.size(), 0u);
    EXPECT_EQ(cut.rec.arrGSENDATA.size(), 0u);
}
