// The ISO box walker and the box and track layout readers on crafted bytes:
// sizes that lie, limits, damaged records among good ones, the G-sensor scale
// per container, and the camera's own files left to the camera's readers.
#include "ByteSearch.h"
#include "IsoBoxes.h"
#include "IsoLayouts.h"
#include "IsoTrackWriter.h"
#include "Nmea.h"
#include "TelemetryReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vistrak;
using vistrak::cardgen::IsoBox;
using vistrak::cardgen::PutBE16;
using vistrak::cardgen::PutBE32u;

namespace {

// The box format and most of the payloads here are big-endian. The parameter is unsigned so that
// values above 2^31, such as times counted from 1904, pass through unchanged; signed values are
// cast by the caller.
std::string BE32(uint32_t v)
{
    std::string b;
    PutBE32u(b, v);
    return b;
}

// Needed for the records of the "GPS " box, whose numbers are little-endian inside a big-endian
// box.
std::string LE32(uint32_t v)
{
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

std::vector<std::string> Types(TByteSource& src, const std::vector<iso::TBox>& boxes)
{
    (void)src;
    std::vector<std::string> out;
    for (const iso::TBox& b : boxes) {
        std::string t;
        // The type is held as a number with its first letter in the highest byte, so the shift
        // runs from 24 down to 0 to spell "ftyp" in file order.
        for (int i = 3; i >= 0; --i) t.push_back(static_cast<char>(b.type >> (8 * i)));
        out.push_back(t);
    }
    return out;
}

// The expected types list the boxes returned before the walk stops, so an empty list means that
// the first box was already refused.
struct WalkCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> types;
};

// A box's size is the sole way to find the next one, so a size that cannot be true ends the walk.
// Boxes before it are kept and those after it are not looked for: in "size below the header" a
// well-formed "free" box follows the bad one and must not appear.
TEST(IsoBoxWalker, SizesAreCheckedAgainstTheParent)
{
    // A 32-bit size of 1 means that a 64-bit size follows the type. Here that size is 24: 16 bytes
    // of header (4 + 4 + 8) and 8 bytes of payload.
    const std::string large = BE32(1) + "mdat" + BE32(0) + BE32(24) + std::string(8, 'x');
    // The two 64-bit failures sit at opposite ends. A high word of 0x80000000 makes 2^63, which
    // turns negative in a signed 64-bit integer, so a plain "end is past the file" comparison
    // could miss it. A size of 12 would be enough for a short header but is below the 16 bytes of
    // a long one.
    const WalkCase cases[] = {
        {"two boxes", IsoBox("ftyp", "isom") + IsoBox("free", ""), {"ftyp", "free"}},
        {"second beyond the file", IsoBox("ftyp", "isom") + BE32(4096) + "moov" + std::string(20, '\0'), {"ftyp"}},
        {"size below the header", IsoBox("ftyp", "isom") + BE32(4) + "free" + IsoBox("free", ""), {"ftyp"}},
        {"64-bit size", large + IsoBox("moov", ""), {"mdat", "moov"}},
        {"64-bit size beyond the file", BE32(1) + "mdat" + BE32(0x80000000u) + BE32(0) + IsoBox("moov", ""), {}},
        {"64-bit size below its header", BE32(1) + "mdat" + BE32(0) + BE32(12) + IsoBox("moov", ""), {}},
        {"size 0 runs to the end", IsoBox("ftyp", "isom") + BE32(0) + "mdat" + std::string(100, 'x'), {"ftyp", "mdat"}},
        {"a few bytes left over", IsoBox("ftyp", "isom") + "abc", {"ftyp"}},
    };
    for (const WalkCase& c : cases) {
        TMemorySource src(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Types(src, iso::TopLevel(src)), c.types) << c.name;
    }
    TMemorySource src(large.data(), large.size());
    const std::vector<iso::TBox> top = iso::TopLevel(src);
    ASSERT_EQ(top.size(), 1u);
    // With the usual 8-byte header assumed, the payload would come out as 16 and begin inside the
    // size field; 24 - 16 leaves 8.
    EXPECT_EQ(top[0].header, 16);
    EXPECT_EQ(top[0].PayloadSize(), 8);
}

TEST(IsoBoxWalker, CountAndDepthAreLimited)
{
    std::string flat;
    // Three times the limit, so that the walk ends because of the count and not because the bytes
    // run out.
    for (int i = 0; i < 3 * iso::kMaxBoxesPerLevel; ++i) flat += IsoBox("free", "");
    TMemorySource a(flat.data(), flat.size());
    EXPECT_EQ(iso::TopLevel(a).size(), static_cast<size_t>(iso::kMaxBoxesPerLevel));

    std::string nested = IsoBox("GPS ", "");
    // The nesting must go deeper than the walker's limit. If kMaxDepth grew to about 40, the loop
    // below would reach the "GPS " box in the middle, and the check that the last level is empty
    // would fail.
    for (int i = 0; i < 40; ++i) nested = IsoBox("moov", nested);
    TMemorySource b(nested.data(), nested.size());
    std::vector<iso::TBox> level = iso::TopLevel(b);
    int depth = 0;
    while (!level.empty() && level[0].type == iso::FourCC("moov")) {
        level = iso::Children(b, level[0]);
        ++depth;
    }
    // The loop also counts the last box it opens, the one whose children are withheld. Top-level
    // boxes stand at depth 0, so boxes at depths 0 to kMaxDepth are opened, which makes kMaxDepth
    // + 1.
    EXPECT_EQ(depth, iso::kMaxDepth + 1);
    EXPECT_TRUE(level.empty());
    EXPECT_EQ(layout::Probe(b).layout, layout::TIsoLayout::None);
}

// A small MP4 of our own: header, empty media data and a movie box that
// AddTrack and AddMovieChild can extend.
std::string MinimalMovie()
{
    // Version 0 and no flags. The version decides the width of the fields that follow: with 0,
    // times and duration take 32 bits each.
    std::string mvhd(4, '\0');
    mvhd += std::string(8, '\0');  // creation, modification
    // Timescale of 1000 units a second, duration 0, and a playback rate of 1.0 as a 16.16
    // fixed-point number. The volume after it is 1.0 in 8.8.
    mvhd += BE32(1000) + BE32(0) + BE32(0x00010000);
    PutBE16(mvhd, 0x0100);
    // Reserved bytes, matrix and predefined fields, left at zero. Their lengths matter, since they
    // bring the payload to the 100 bytes of a version 0 header and put the next track number in
    // its last four.
    mvhd += std::string(10 + 36 + 24, '\0');
    mvhd += BE32(1);  // next track
    return IsoBox("ftyp", "isom") + IsoBox("mdat", "") + IsoBox("moov", IsoBox("mvhd", mvhd));
}

// Gives AddTrack a real path to extend, as it works on files and not on bytes in memory. The
// process id keeps test programs running side by side apart, the counter keeps files within one
// program apart, and the destructor removes the file even when an ASSERT leaves the test early.
class TempFile {
public:
    explicit TempFile(const std::string& bytes, const char* ext = ".MP4")
    {
        m_path = std::filesystem::temp_directory_path() /
                 ("isobox_" + std::to_string(::getpid()) + "_" + std::to_string(s_next++) + ext);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can open the path.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string Path() const { return m_path.string(); }
    // Reads the file anew on each call, so the result includes whatever AddTrack has written since
    // the constructor ran.
    std::string Bytes() const
    {
        std::ifstream f(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    std::filesystem::path m_path;
    static inline int s_next = 0;
};

// Reads bytes through the layout readers as an MP4 (or MOV) would be read.
struct Read {
    TFileData rec;
    bool found = false;
    // The container matters because the same accelerations are scaled differently for MP4 and MOV.
    // An exception from the reader would leave this constructor, so the cancellation test calls
    // the reader directly.
    explicit Read(const std::string& bytes, TContainer c = TContainer::Mp4)
    {
        TMemorySource src(bytes.data(), bytes.size());
        found = ReadIsoLayoutTelemetryFrom(src, c, rec, TReaderEnv{});
        EXPECT_TRUE(rec.IsComplete());
    }
};

// One 20-byte record: time in seconds since 1904, speed in miles per hour, six zero bytes, then
// latitude and longitude. The angles are signed fractions of a circle in which 2^31 stands for 180
// degrees.
std::string UuidRecord(uint32_t lat, uint32_t lon, uint16_t mph)
{
    std::string r = BE32(3800000000u);
    PutBE16(r, mph);
    return r + std::string(6, '\0') + BE32(lat) + BE32(lon);
}

// The 16-byte identifier is what tells this "uuid" box from others. The 17 bytes after it come
// before the first record, so a different count would shift the fields of the records that follow.
std::string UuidBox(const std::string& records)
{
    return IsoBox("uuid",
                  std::string(reinterpret_cast<const char*>(layout::kUuidGps), 16) + std::string(17, '\0') + records);
}

TEST(IsoLayoutReaders, UuidRecordWithoutFixKeepsItsPlace)
{
    // 0x20000000 is 2^29, a quarter of 2^31, hence 180 / 4 = 45 degrees. ~q + 1 is its two's
    // complement negative, which reads back as -45.
    const uint32_t q = 0x20000000;  // 45 degrees
    const std::string file = IsoBox("ftyp", "isom") + IsoBox("moov", UuidBox(UuidRecord(q, ~q + 1, 10) +
                                                                             UuidRecord(0x80000000u, 0x80000000u, 0) +
                                                                             UuidRecord(q / 2, q, 100)));
    Read r(file);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.rec.sLayout, kLayoutUuidGps);
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 3u);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLat, 45);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLon, -45);
    EXPECT_EQ(r.rec.arrGPSDATA[0].usSpeed, 16);  // 10 mph
    // Both angles at 0x80000000 mean no position. The record still takes its slot, so the third
    // record stays at index 2 and the list keeps in step with the recording.
    EXPECT_TRUE(IsEmptyFix(r.rec.arrGPSDATA[1]));
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[2].dwLat, 22.5);
    // 100 mph is 160.93 km/h, so 161 shows that the speed is rounded and not cut.
    EXPECT_EQ(r.rec.arrGPSDATA[2].usSpeed, 161);
    EXPECT_EQ(r.rec.arrGPSDATA[2].wYear, 2024);  // 3.8e9 s after 1904 is 2024-05-31
}

// One record of 36 bytes: four numbers, a letter and latitude, a letter and longitude, ten zero
// bytes. Speed is in thousandths of a km/h, so 50000 reads as 50. Angles are degrees and minutes
// in thousandths of a minute: 3330000 is 33 degrees 30.000 minutes, or 33.5.
std::string GpsBoxRecord(char latRef, uint32_t lat, char lonRef, uint32_t lon, uint32_t valid = 1)
{
    return LE32(1) + LE32(valid) + LE32(5) + LE32(50000) + latRef + LE32(lat) + lonRef + LE32(lon) +
           std::string(10, '\0');
}

TEST(IsoLayoutReaders, GpsBoxRecordsWithLettersAndPadding)
{
    // The 36 zero bytes are exactly one record long, so skipping them leaves the next record
    // aligned. Padding takes no slot, while the record with the letter X and the one marked not
    // valid each keep one as an empty fix: five blocks, four entries.
    const std::string records = GpsBoxRecord('S', 3330000, 'W', 15130000) + std::string(36, '\0') +
                                GpsBoxRecord('X', 3330000, 'E', 15130000) +
                                GpsBoxRecord('N', 3330000, 'E', 15130000, 0) + GpsBoxRecord('N', 100000, 'E', 200000);
    // In the movie box, as the layout is described, and at the top level, where the camera writes it.
    for (const std::string& file : {IsoBox("ftyp", "isom") + IsoBox("moov", IsoBox("GPS ", records)),
                                    IsoBox("ftyp", "isom") + IsoBox("GPS ", records)}) {
        Read r(file);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.rec.sLayout, kLayoutGpsBox);
        ASSERT_EQ(r.rec.arrGPSDATA.size(), 4u);  // the zero record is padding
        EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLat, -33.5);
        EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLon, -151.5);
        EXPECT_EQ(r.rec.arrGPSDATA[0].usSpeed, 50);
        EXPECT_TRUE(IsEmptyFix(r.rec.arrGPSDATA[1]));  // no hemisphere letter
        EXPECT_TRUE(IsEmptyFix(r.rec.arrGPSDATA[2]));  // not valid
        EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[3].dwLat, 1);
        EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[3].dwLon, 2);
    }
}

// The checksum is the XOR of the characters between "$" and "*", written as two hex digits. The
// operands are bytes, so the sum never exceeds 0xFF and the tail takes five characters and a
// terminator in its buffer of eight.
std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

TEST(IsoLayoutReaders, FreeBoxNmeaAndAccelerations)
{
    std::string bad = Sentence("GPRMC,101502.00,A,4807.03800,N,01131.00000,E,10.0,0.0,020624,,,A");
    // Index 20 is the second digit of the latitude, turning 48 degrees into 49. The sentence still
    // parses as a plausible position, so the checksum alone gives the damage away.
    bad[20] = '9';  // checksum no longer matches
    // Five sentences give four fixes, because the RMC and the GGA of 10:15:01 describe the same
    // moment. The RMC supplies the date and speed, the GGA the altitude of 545.4.
    const std::string text = "[1000]" + Sentence("GPRMC,101501.00,A,4807.03800,N,01131.00000,W,10.0,0.0,020624,,,A") +
                             "[1000]" +
                             Sentence("GPGGA,101501.00,4807.03800,N,01131.00000,W,1,08,0.9,545.4,M,46.9,M,,") +
                             "[2000]" + bad + "[3000]" +
                             Sentence("GPRMC,101503.00,V,4807.03800,N,01131.00000,E,10.0,0.0,020624,,,N") + "[4000]" +
                             Sentence("GPRMC,101504.00,A,0007.50000,S,00031.00000,E,0.0,0.0,020624,,,A");
    std::string accel;
    // Each pass writes ten bytes: a 32-bit time and three signed 16-bit values. Using v, v / 2 and
    // -v gives the axes different values, so a swapped axis or a lost sign shows up in the checks
    // below.
    for (int16_t v : {128, -64, 32}) {  // time, up-down, left-right, front-rear
        accel += BE32(0);
        for (int16_t a : {v, static_cast<int16_t>(v / 2), static_cast<int16_t>(-v)})
            PutBE16(accel, static_cast<uint16_t>(a));
    }
    const std::string file = IsoBox("ftyp", "isom") +
                             IsoBox("free", IsoBox("gps ", text + std::string(8, '\0')) + IsoBox("3gf ", accel));
    Read mp4(file);
    ASSERT_TRUE(mp4.found);
    EXPECT_EQ(mp4.rec.sLayout, kLayoutFreeNmea);
    const auto& g = mp4.rec.arrGPSDATA;
    ASSERT_EQ(g.size(), 4u);
    EXPECT_NEAR(g[0].dwLat, 48.1173, 1e-9);
    // 11 degrees 31 minutes is 11.51666..., and the tolerance of 1e-9 is passed only by a value
    // rounded to six decimals. The parser itself does not round, as the Coordinates test shows.
    EXPECT_NEAR(g[0].dwLon, -11.516667, 1e-9);
    EXPECT_EQ(g[0].usSpeed, 19);  // 10 knots
    EXPECT_DOUBLE_EQ(g[0].lAltitude, 545.4);
    EXPECT_EQ(g[0].wYear, 2024);
    EXPECT_EQ(g[0].wSecond, 1);
    EXPECT_TRUE(IsEmptyFix(g[1]));  // damaged
    EXPECT_TRUE(IsEmptyFix(g[2]));  // void
    EXPECT_NEAR(g[3].dwLat, -0.125, 1e-9);
    EXPECT_NEAR(g[3].dwLon, 0.516667, 1e-9);  // within 50 degrees of Greenwich: still a fix
    ASSERT_EQ(mp4.rec.arrGSENDATA.size(), 3u);
    EXPECT_EQ(mp4.rec.arrGSENDATA[0].z, 1000);  // 128 counts = 1 G = 1000 MP4 counts
    EXPECT_EQ(mp4.rec.arrGSENDATA[0].x, 500);
    EXPECT_EQ(mp4.rec.arrGSENDATA[0].y, -1000);
    EXPECT_EQ(mp4.rec.arrGSENGraph.size(), 3u);

    // The same bytes are read once more: 128 counts become 16 and -64 become -8, where the MP4
    // reading gave 1000 for the first.
    Read mov(file, TContainer::Mov);  // 16 counts a G in a MOV, as the camera's MOV files
    ASSERT_EQ(mov.rec.arrGSENDATA.size(), 3u);
    EXPECT_EQ(mov.rec.arrGSENDATA[0].z, 16);
    EXPECT_EQ(mov.rec.arrGSENDATA[1].z, -8);
}

// One entry of the metadata format: key, type letter, element size, repeat count, then the data
// padded to a multiple of four. The outer modulo keeps data that already fits from gaining four
// bytes, while six bytes gain two. The caller must see to it that size times repeat equals the
// unpadded length.
std::string Klv(const char* key, char type, int size, int repeat, const std::string& data)
{
    std::string b(key, 4);
    b.push_back(type);
    b.push_back(static_cast<char>(size));
    PutBE16(b, static_cast<uint16_t>(repeat));
    return b + data + std::string((4 - data.size() % 4) % 4, '\0');
}

// Builds one device list with an acceleration stream and a GPS stream. In each stream SCAL comes
// before the data it divides: a latitude of -338600000 over 10000000 is -33.86 degrees, and a
// speed of 10000 over 1000 is 10 m/s, or 36 km/h.
std::string Gps5Sample(int32_t lat, int32_t lon, int fix = 3)
{
    const std::string strm = Klv("GPSF", 'L', 4, 1, BE32(static_cast<uint32_t>(fix))) +
                             Klv("GPSU", 'U', 16, 1, "240602101501.000") +
                             Klv("SCAL", 'l', 4, 5,
                                 BE32(10000000) + BE32(10000000) + BE32(1000) + BE32(1000) + BE32(100)) +
                             Klv("GPS5", 'l', 20, 1,
                                 BE32(static_cast<uint32_t>(lat)) + BE32(static_cast<uint32_t>(lon)) + BE32(0) +
                                     BE32(10000) + BE32(0));
    std::string accl;
    for (int16_t v : {-418, 0, 418}) PutBE16(accl, static_cast<uint16_t>(v));
    std::string scal;
    PutBE16(scal, 418);
    const std::string accel = Klv("SCAL", 's', 2, 1, scal) + Klv("ACCL", 's', 6, 1, accl);
    // A container has type 0 and element size 4, so its repeat count is the content's length in
    // 4-byte words. The division is exact because Klv pads what it returns.
    const std::string devc = Klv("STRM", '\0', 4, static_cast<int>(accel.size() / 4), accel) +
                             Klv("STRM", '\0', 4, static_cast<int>(strm.size() / 4), strm);
    return Klv("DEVC", '\0', 4, static_cast<int>(devc.size() / 4), devc);
}

TEST(IsoLayoutReaders, GpmfTrackKeepsSamplesAfterADamagedOne)
{
    std::string damaged = Gps5Sample(0, 0);
    // Byte 6 is the high byte of the repeat count, after four bytes of key, the type and the size.
    // At 0x7f the count is at least 0x7f00, which times 4 is more than 130000 bytes.
    damaged[6] = '\x7f';  // the device list claims far more than the sample holds
    TempFile f(MinimalMovie());
    cardgen::TTrackSpec t;
    t.handler = "meta";
    t.sampleEntry = IsoBox("gpmd", std::string(6, '\0') + "\x00\x01" + std::string(4, '\0'));
    t.samples = {Gps5Sample(-338600000, 1512000000), damaged, Gps5Sample(515000000, -1200000, 0),
                 Gps5Sample(515000000, -1200000), Gps5Sample(515000000, -1200000, -1)};
    t.durations = {1000, 1000, 1000, 1000, 1000};
    std::string error;
    ASSERT_TRUE(cardgen::AddTrack(f.Path(), t, 1717322100, &error)) << error;
    Read r(f.Bytes());
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.rec.sLayout, kLayoutGpmf);
    const auto& g = r.rec.arrGPSDATA;
    // An unreadable sample leaves no slot, unlike one without a lock, so g[1] comes from the third
    // sample and g[3] from the fifth.
    ASSERT_EQ(g.size(), 4u);  // the damaged sample held nothing readable
    EXPECT_DOUBLE_EQ(g[0].dwLat, -33.86);
    EXPECT_DOUBLE_EQ(g[0].dwLon, 151.2);
    EXPECT_EQ(g[0].usSpeed, 36);  // 10 m/s
    EXPECT_EQ(g[0].wYear, 2024);
    EXPECT_EQ(g[0].wHour, 10);
    EXPECT_TRUE(IsEmptyFix(g[1]));  // no lock (GPSF 0)
    EXPECT_DOUBLE_EQ(g[2].dwLat, 51.5);
    EXPECT_DOUBLE_EQ(g[2].dwLon, -0.12);
    EXPECT_TRUE(IsEmptyFix(g[3]));  // a fix kind beyond any there is: none
    // The two samples without a fix still deliver their acceleration. One m/s^2 is about 0.10197
    // g, which gives 102 at 1000 counts a g.
    ASSERT_EQ(r.rec.arrGSENDATA.size(), 4u);
    // 418 counts = 1 m/s^2; the first value is up-down.
    EXPECT_EQ(r.rec.arrGSENDATA[0].z, -102);
    EXPECT_EQ(r.rec.arrGSENDATA[0].y, 102);
}

// Cameras store 18 GPS5 fixes a sample; one a sample (a second) is kept, the
// first. GPS9 carries its own time and fix.
TEST(IsoLayoutReaders, GpmfKeepsTheFirstFixOfEachSample)
{
    const std::string scale5 = BE32(10000000) + BE32(10000000) + BE32(1000) + BE32(1000) + BE32(100);
    std::string many;
    for (int i = 0; i < 18; ++i)
        many += BE32(static_cast<uint32_t>(100000000 + i)) + BE32(200000000) + BE32(0) + BE32(0) + BE32(0);
    const std::string s5 = Klv("SCAL", 'l', 4, 5, scale5) + Klv("GPS5", 'l', 20, 18, many);
    // Builds a GPS9 record of 32 bytes: seven 32-bit and two 16-bit fields, as the TYPE entry
    // spells out letter by letter. SCAL holds one divisor per field, so altitude 5000 is 5 m and
    // speed 2000 is 2 m/s. The date is in days since 2000 and the time in milliseconds of the day.
    auto gps9 = [](int32_t lat, uint16_t fix) {
        std::string rec = BE32(static_cast<uint32_t>(lat)) + BE32(200000000) + BE32(5000) + BE32(2000) + BE32(0) +
                          BE32(8919) + BE32(37230500);  // 2024-06-02, 10:20:30.5
        PutBE16(rec, 100);
        PutBE16(rec, fix);
        const std::string strm = Klv("TYPE", 'c', 9, 1, "lllllllSS") +
                                 Klv("SCAL", 'l', 4, 9,
                                     BE32(10000000) + BE32(10000000) + BE32(1000) + BE32(1000) + BE32(100) + BE32(1) +
                                         BE32(1000) + BE32(100) + BE32(1)) +
                                 Klv("GPS9", '?', 32, 1, rec);
        return Klv("STRM", '\0', 4, static_cast<int>(strm.size() / 4), strm);
    };
    TempFile f(MinimalMovie());
    cardgen::TTrackSpec t;
    t.handler = "meta";
    t.sampleEntry = IsoBox("gpmd", std::string(6, '\0') + "\x00\x01" + std::string(4, '\0'));
    // The samples are bare streams with no device list around them, so the reader has to accept a
    // stream at the top of a sample.
    t.samples = {Klv("STRM", '\0', 4, static_cast<int>(s5.size() / 4), s5), gps9(-100000000, 3), gps9(100000000, 0)};
    t.durations = {1000, 1000, 1000};
    std::string error;
    ASSERT_TRUE(cardgen::AddTrack(f.Path(), t, 0, &error)) << error;
    Read r(f.Bytes());
    ASSERT_TRUE(r.found);
    const auto& g = r.rec.arrGPSDATA;
    ASSERT_EQ(g.size(), 3u);
    // The GPS5 stream carries neither a fix kind nor a time, yet its position counts. A missing
    // fix kind is thus treated differently from a kind of 0, which gives an empty fix.
    EXPECT_DOUBLE_EQ(g[0].dwLat, 10);
    EXPECT_DOUBLE_EQ(g[0].dwLon, 20);
    EXPECT_DOUBLE_EQ(g[1].dwLat, -10);
    EXPECT_DOUBLE_EQ(g[1].lAltitude, 5);
    EXPECT_EQ(g[1].usSpeed, 7);  // 2 m/s
    EXPECT_EQ(g[1].wYear, 2024);
    EXPECT_EQ(g[1].wMonth, 6);
    EXPECT_EQ(g[1].wDay, 2);
    EXPECT_EQ(g[1].wHour, 10);
    EXPECT_EQ(g[1].wMinute, 20);
    EXPECT_EQ(g[1].wSecond, 30);
    EXPECT_TRUE(IsEmptyFix(g[2]));  // no fix
}

// Builds a subtitle track in which a 16-bit length precedes each text. Each sample gets a duration
// of its own, as the two lists run in parallel.
cardgen::TTrackSpec TextTrack(const std::vector<std::string>& texts)
{
    cardgen::TTrackSpec t;
    t.handler = "text";
    t.sampleEntry = IsoBox("tx3g", std::string(6, '\0') + "\x00\x01" + std::string(30, '\0'));
    for (const std::string& s : texts) {
        std::string sample;
        PutBE16(sample, static_cast<uint16_t>(s.size()));
        t.samples.push_back(sample + s);
        t.durations.push_back(1000);
    }
    return t;
}

TEST(IsoLayoutReaders, TextTrackWithSentencesAndSensorLines)
{
    TempFile f(MinimalMovie());
    std::string error;
    ASSERT_TRUE(
        cardgen::AddTrack(f.Path(),
                          TextTrack({Sentence("GNRMC,000001,A,3300.0000,S,07000.0000,W,0,0,010125,,") +
                                         "$BEGINGSENSOR:+0.500:-0.250:+1.000\r\n",
                                     "garbage", Sentence("GNRMC,000002,A,3300.6000,S,07000.0000,W,0,0,010125,,")}),
                          0, &error))
        << error;
    Read r(f.Bytes());
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.rec.sLayout, kLayoutTextNmea);
    // The "garbage" sample leaves no slot, so the third sample's fix is at index 1. Its latitude
    // of 3300.6000 is 33 degrees 0.6 minutes: 0.6 / 60 = 0.01, and S makes it -33.01.
    ASSERT_EQ(r.rec.arrGPSDATA.size(), 2u);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[0].dwLat, -33);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLat, -33.01);
    EXPECT_DOUBLE_EQ(r.rec.arrGPSDATA[1].dwLon, -70);
    EXPECT_EQ(r.rec.arrGPSDATA[1].wYear, 2025);
    ASSERT_EQ(r.rec.arrGSENDATA.size(), 1u);
    EXPECT_EQ(r.rec.arrGSENDATA[0].x, 500);
    EXPECT_EQ(r.rec.arrGSENDATA[0].y, -250);
    EXPECT_EQ(r.rec.arrGSENDATA[0].z, 1000);
}

// A film's subtitles are no telemetry: the camera's MP4 reader reads the file,
// as it would without the track, and the record is complete once.
TEST(IsoLayoutDispatch, PlainSubtitlesGoToTheCameraReader)
{
    TempFile f(MinimalMovie());
    std::string error;
    ASSERT_TRUE(cardgen::AddTrack(f.Path(), TextTrack({"Hello", "World"}), 0, &error)) << error;
    {
        const std::string bytes = f.Bytes();
        TMemorySource src(bytes.data(), bytes.size());
        TFileData rec;
        // Besides answering false, the layout reader must leave the layout name empty, as another
        // reader fills the record next.
        EXPECT_FALSE(ReadIsoLayoutTelemetryFrom(src, TContainer::Mp4, rec, TReaderEnv{}));
        EXPECT_TRUE(rec.sLayout.empty());
    }
    TFileData rec;
    // The path ends in ".MP4", TempFile's default, and the extension selects the reader.
    EXPECT_TRUE(ReadTelemetryByExtension(f.Path(), rec, TReaderEnv{}));
    EXPECT_TRUE(rec.IsComplete());
    EXPECT_TRUE(rec.sLayout.empty());
    EXPECT_TRUE(rec.arrGPSDATA.empty());
}

// The camera's "freeGPS" atoms are "free" boxes too; they never look like the
// free box of NMEA text, wherever they stand.
TEST(IsoLayoutDispatch, CameraRecordAtomsAreNotAnotherLayout)
{
    // With the 8-byte box header the atom is 0x8000 bytes long. Its type "free" and the leading
    // "GPS " of its payload together spell the "freeGPS " tag.
    std::string atom = "GPS " + std::string(0x8000 - 12, '\0');
    const std::string file = IsoBox("ftyp", "isom") + IsoBox("free", atom) +
                             IsoBox("moov", IsoBox("gps ", BE32(0)) + IsoBox("free", atom));
    TMemorySource src(file.data(), file.size());
    EXPECT_EQ(layout::Probe(src).layout, layout::TIsoLayout::None);
}

TEST(IsoLayoutReaders, SampleTablesAreBoundedByTheirBoxes)
{
    // stsz claims four billion samples in a box of three; stco one chunk beyond the file.
    TempFile f(MinimalMovie());
    std::string error;
    ASSERT_TRUE(cardgen::AddTrack(f.Path(),
                                  TextTrack({Sentence("GPRMC,000001,A,1000.0000,N,01000.0000,E,0,0,010125,,"),
                                             Sentence("GPRMC,000002,A,1000.0000,N,01000.0000,E,0,0,010125,,"),
                                             Sentence("GPRMC,000003,A,1000.0000,N,01000.0000,E,0,0,010125,,")}),
                                  0, &error))
        << error;
    std::string bytes = f.Bytes();
    const size_t stsz = bytes.find("stsz");
    ASSERT_NE(stsz, std::string::npos);
    // Counted from the type, bytes 4 to 11 hold version, flags and the common sample size, so the
    // sample count starts at 12.
    bytes.replace(stsz + 12, 4, BE32(0xFFFFFFFFu));
    const size_t stco = bytes.find("stco");
    // Counted from the type, version and flags take bytes 4 to 7, the entry count 8 to 11 and the
    // first offset 12 to 15; byte 16 starts the offset after that.
    bytes.replace(stco + 16, 4, BE32(0x7FFFFFF0u));  // the first chunk lies beyond the file
    Read r(bytes);
    ASSERT_TRUE(r.found);
    // The count is held to the three entries the box has room for, and the sample whose chunk lies
    // out of reach is dropped while the other two are read: 3 - 1 = 2.
    EXPECT_EQ(r.rec.arrGPSDATA.size(), 2u);
}

// The flag is set before the call, so the reader must notice it by itself and throw. The record
// has to be marked complete all the same, or code that waits for completion would never see the
// end of a cancelled read.
TEST(IsoLayoutReaders, StopFlagCancelsAndStillCompletes)
{
    const std::string file = IsoBox("ftyp", "isom") + IsoBox("moov", UuidBox(UuidRecord(1, 1, 1)));
    TMemorySource src(file.data(), file.size());
    std::atomic<bool> stop{true};
    TReaderEnv env;
    env.stop = &stop;
    TFileData rec;
    EXPECT_THROW(ReadIsoLayoutTelemetryFrom(src, TContainer::Mp4, rec, env), TReadCancelled);
    EXPECT_TRUE(rec.IsComplete());
}

// The last two digits before the point are minutes and whatever stands before them is degrees, so
// the width may vary: "100.5" is 1 degree 0.5 minutes, or 1.00833. "12.5" fails because no digit
// is left for the degrees, and "4860.000" because minutes must stay below 60.
TEST(Nmea, Coordinates)
{
    const struct {
        const char* value;
        const char* hemisphere;
        bool ok;
        double degrees;
    } cases[] = {
        {"4807.038", "N", true, 48.1173},
        {"01131.000", "W", true, -11.516666666666667},
        {"0000.000", "S", true, 0},
        {"12.5", "N", false, 0},
        {"4860.000", "N", false, 0},
        {"48a7.038", "N", false, 0},
        {"4807.038", "Q", false, 0},
        {"", "N", false, 0},
        {"100.5", "E", true, 1.0083333333333333},
    };
    for (const auto& c : cases) {
        // A start value outside the range of any coordinate exposes a parser that reports success
        // without storing a result. After a refusal the value is not checked.
        double d = -999;
        EXPECT_EQ(nmea::ParseCoordinate(c.value, c.hemisphere, d), c.ok) << c.value;
        if (c.ok) {
            EXPECT_NEAR(d, c.degrees, 1e-12) << c.value;
        }
    }
}

}  // namespace
