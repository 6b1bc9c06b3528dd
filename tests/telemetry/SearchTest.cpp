/*
 * Checks the byte searches that the telemetry readers build on: one pattern, the first place of
 * several patterns in one pass, and repeated searches with TTagSearch, along with the small
 * helpers for comparing text and reading a file range. Most tests put a pattern at a known offset
 * or compare the result with std::string::find on the same bytes. The offsets crowd around block
 * ends, because a match split between two blocks is the easiest one to lose. Random data comes
 * from fixed seeds, so a failure repeats.
 */
#include "ByteSearch.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace vistrak;
using vistrak::test::Bytes;

namespace {

// INT64_MIN stands for the whole pattern. Zero and -3 are lengths under test, so neither 0 nor a
// small negative number could serve as the default.
int64_t Find(const Bytes& data, const Bytes& pattern, int64_t start, int64_t len = INT64_MIN, bool cs = true)
{
    TMemorySource src(data.data(), data.size());
    return FindBytesInStream(src, pattern, cs, start, len == INT64_MIN ? static_cast<int64_t>(pattern.size()) : len);
}

// The pattern overwrites filler, so the size stays as asked as long as at plus the pattern's
// length fits within it. In a size of 50, a 4-byte pattern at 46 just fits.
Bytes PatternAt(size_t size, size_t at, const Bytes& pattern, char fill = '.')
{
    Bytes b(size, fill);
    b.replace(at, pattern.size(), pattern);
    return b;
}

}  // namespace

TEST(FindBytesInStream, Cases)
{
    // Expected values are offsets from the beginning of the data, not from start, and -1 means not
    // found. The length may be shorter than the pattern, in which case only that prefix is
    // compared, but not longer.
    struct Case {
        const char* name;
        Bytes data;
        Bytes pattern;
        int64_t start;
        int64_t len;
        int64_t expected;
    };
    const Bytes twice = PatternAt(100, 10, "gps0").replace(60, 4, "gps0");
    const Case cases[] = {
        {"at offset 0", PatternAt(50, 0, "gps0"), "gps0", 0, 4, 0},
        {"first of two", twice, "gps0", 0, 4, 10},
        {"at the start offset", twice, "gps0", 10, 4, 10},
        {"second after start", twice, "gps0", 11, 4, 60},
        {"negative start searches from 0", twice, "gps0", -1, 4, 10},
        {"start leaves too few bytes", PatternAt(50, 46, "gps0"), "gps0", 47, 4, -1},
        {"start past the end", PatternAt(50, 46, "gps0"), "gps0", 80, 4, -1},
        {"pattern at the very end", PatternAt(50, 46, "gps0"), "gps0", 0, 4, 46},
        {"3-byte stream, 4-byte pattern", "gps", "gps0", 0, 4, -1},
        {"empty stream", "", "gps0", 0, 4, -1},
        {"zero pattern length", twice, "gps0", 0, 0, -1},
        {"negative pattern length", twice, "gps0", 0, -3, -1},
        {"length longer than the pattern", twice, "gps0", 0, 9, -1},
        {"prefix of the pattern by length", PatternAt(50, 20, "gpsX"), "gps0", 0, 3, 20},
        {"absent", Bytes(5000, 'g'), "gps0", 0, 4, -1},
        {"overlapping self-similar", Bytes("gggggps0"), "ggps0", 0, 5, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.data, c.pattern, c.start, c.len), c.expected) << c.name;
}

// The pattern has 7 bytes, so shifts -3 to -1 split it over the boundary, 0 starts it on the
// boundary and 1 just after. The factors 3, 7, 15 and 31 are the running sums of doubling blocks:
// 1 + 2, then + 4, + 8 and + 16.
TEST(FindBytesInStream, FindsPatternsAcrossBlockBoundaries)
{
    // Around every block boundary the search may use (32 KiB doubling to 1 MiB)
    // and the 32,767-byte blocks of the original layout.
    const size_t boundaries[] = {32767, 32768, 32768 * 3, 32768 * 7, 32768 * 15, 32768 * 31};
    for (size_t boundary : boundaries) {
        for (int shift = -3; shift <= 1; ++shift) {
            const size_t at = boundary + shift;
            const Bytes data = PatternAt(boundary + 4096, at, "freeGPS");
            EXPECT_EQ(Find(data, "freeGPS", 0), static_cast<int64_t>(at))
                << "boundary " << boundary << " shift " << shift;
            // The answer must stay the same offset from the beginning, while any blocks counted
            // from the start now lie five bytes further on.
            EXPECT_EQ(Find(data, "freeGPS", 5), static_cast<int64_t>(at));
        }
    }
}

TEST(FindBytesInStream, AgreesWithPlainSearchOnRandomData)
{
    std::mt19937 rng(7);
    // Four letters make six-letter patterns recur often, about once in 4096 positions, with many
    // partial matches in between.
    std::uniform_int_distribution<int> letter('a', 'd');
    Bytes data(300000, '\0');
    for (char& c : data) c = static_cast<char>(letter(rng));
    std::uniform_int_distribution<size_t> pos(0, data.size() - 1);
    for (int i = 0; i < 200; ++i) {
        const Bytes pattern = data.substr(pos(rng), 6);
        // Subtracting 1000 makes some starts negative, and those must behave as 0. The pattern is
        // taken from the data, so -1 is expected only when its last copy lies before the start.
        const int64_t start = static_cast<int64_t>(pos(rng)) - 1000;
        const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
        const size_t expected = data.find(pattern, from);
        EXPECT_EQ(Find(data, pattern, start), expected == Bytes::npos ? -1 : static_cast<int64_t>(expected));
    }
}

// The pattern is longer than the first blocks, so no single one of them can hold it. The leading
// 'q' occurs once, which leaves one possible match in the long run of 'p'.
TEST(FindBytesInStream, LongPatternLongerThanABlock)
{
    Bytes pattern(70000, 'p');
    pattern[0] = 'q';
    const Bytes data = PatternAt(300000, 150001, pattern);
    EXPECT_EQ(Find(data, pattern, 0), 150001);
}

TEST(FindBytesInStream, CaseInsensitiveComparesAsciiLetters)
{
    const Bytes data = PatternAt(1000, 500, "GpS0");
    // The data has mixed case and is found by a lower-case and an upper-case pattern, so both
    // sides must be folded before comparing.
    EXPECT_EQ(Find(data, "gps0", 0, 4, false), 500);
    EXPECT_EQ(Find(data, "GPS0", 0, 4, false), 500);
    EXPECT_EQ(Find(data, "gps0", 0, 4, true), -1);
}

TEST(FindBytesInStream, StopFlagCancels)
{
    const Bytes data(1 << 20, '.');
    TMemorySource src(data.data(), data.size());
    std::atomic<bool> stop{true};
    EXPECT_THROW(FindBytesInStream(src, "gps0", true, 0, 4, &stop), TReadCancelled);
    // The same source is searched again after the cancelled search, which must not have left it in
    // a state that spoils the next one.
    stop = false;
    EXPECT_EQ(FindBytesInStream(src, "gps0", true, 0, 4, &stop), -1);
}

TEST(FindBytesInStream, ReadsAFile)
{
    test::TempDir dir;
    const std::string path = dir.Write("f.bin", PatternAt(100000, 77777, "gsen"));
    TFileSource file(path);
    EXPECT_EQ(FindBytesInStream(file, "gsen", true, 0, 4), 77777);
    // The start is one byte past the match, so the rest of the tag must not count as a find.
    EXPECT_EQ(FindBytesInStream(file, "gsen", true, 77778, 4), -1);
}

// Positions count from 1: position 3 of "abcdef" begins "cde". Position 0, or a range that runs
// past the end of either text, gives false.
TEST(SameCharsAt, Cases)
{
    EXPECT_TRUE(SameCharsAt("abcdef", "xxcde", 3, 3, 3));
    EXPECT_FALSE(SameCharsAt("abcdef", "xxcdX", 3, 3, 3));
    EXPECT_TRUE(SameCharsAt("abc", "abc", 1, 1, 3));
    EXPECT_FALSE(SameCharsAt("abc", "abc", 2, 1, 3));  // leaves S1
    EXPECT_FALSE(SameCharsAt("abc", "abc", 0, 1, 1));
}

// The third argument is the end offset, not a length: 4 to 4 is empty although four more bytes
// follow. An end past the file is cut to what exists, but a missing file throws.
TEST(ReadFileRange, Cases)
{
    test::TempDir dir;
    const std::string path = dir.Write("r.bin", "RIFF0123");
    EXPECT_EQ(ReadFileRange(path, 0, 4), "RIFF");
    EXPECT_EQ(ReadFileRange(path, 6, 20), "23");  // the bytes that exist
    EXPECT_EQ(ReadFileRange(path, 4, 4), "");
    EXPECT_THROW(ReadFileRange(dir.Path() + "missing.bin", 0, 4), std::system_error);
}

TEST(FindFirstOfEach, AgreesWithOneSearchPerPattern)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes data(400000, '\0');
    for (char& c : data) c = static_cast<char>(byte(rng));
    // Tags across block boundaries, twice each, and one tag that is absent.
    data.replace(32766, 4, "gpsa");
    data.replace(98300, 4, "gps0");
    data.replace(5000, 4, "gps0");
    data.replace(229375, 4, "gsen");
    data.replace(300000, 4, "gsea");
    data.replace(350000, 4, "gpsa");
    const std::vector<std::string_view> patterns = {"gpsa", "gps0", "gsea", "gsen", "none", "freeGPS", ""};
    // The starts fall before and after the placed tags. 5001 is one past the first gps0, which
    // moves its answer on to 98300; 40000 leaves the later gpsa at 350000; and from 399999 a
    // single byte remains, too few for a tag.
    for (int64_t start : {-5, 0, 5001, 40000, 250000, 399999}) {
        TMemorySource src(data.data(), data.size());
        const std::vector<int64_t> got = FindFirstOfEach(src, patterns, start);
        ASSERT_EQ(got.size(), patterns.size());
        for (size_t k = 0; k < patterns.size(); ++k) {
            const int64_t want = patterns[k].empty() ? -1 : Find(data, Bytes(patterns[k]), start);
            EXPECT_EQ(got[k], want) << patterns[k] << " from " << start;
        }
    }
}

TEST(TagSearch, SuccessiveSearchesAgreeWithPlainSearch)
{
    // Many occurrences, across the doubling block boundaries, found one after the
    // other from one byte after the last (the readers' walk), with some starts
    // that jump ahead past the bytes read or back before them.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> letter('a', 'c');
    Bytes data(2500000, '\0');
    for (char& c : data) c = static_cast<char>(letter(rng));
    // The last copy ends on the last byte of the data. With these six copies, freeGPS just passes
    // the check below that more than five were found.
    for (size_t at : {0ul, 32766ul, 98302ul, 229373ul, 1000000ul, 2499993ul}) data.replace(at, 7, "freeGPS");
    for (const Bytes pattern : {"freeGPS", "abca", "c"}) {
        TMemorySource src(data.data(), data.size());
        TTagSearch search(src, pattern);
        int64_t from = 0;
        int found = 0;
        for (int step = 0; step < 20000; ++step) {
            // Both jumps break the steady walk forward, so the search must notice when the bytes
            // it holds no longer cover the new start. A start past the end expects -1 and ends the
            // loop.
            if (step % 997 == 500) from += 1500000;  // past the block at hand
            if (step % 997 == 900) from -= 40000;    // back before it
            if (from < 0) from = 0;
            const size_t want = data.find(pattern, static_cast<size_t>(from));
            const int64_t got = search.Find(from);
            ASSERT_EQ(got, want == Bytes::npos ? -1 : static_cast<int64_t>(want)) << pattern << " from " << from;
            if (got == -1) break;
            ++found;
            // The bytes after a find, from the block when it holds them.
            char rec[104];
            // Near the end fewer than 104 bytes come back, and none for the last freeGPS, because
            // 44 bytes past it is already outside the data.
            const size_t n = search.ReadAt(got + 44, rec, sizeof rec);
            const size_t after = static_cast<size_t>(got) + 44;
            EXPECT_EQ(Bytes(rec, n), after < data.size() ? data.substr(after, sizeof rec) : Bytes());
            from = got + 1;
        }
        EXPECT_GT(found, 5) << pattern;
    }
    TMemorySource src(data.data(), data.size());
    // The last copy begins 7 bytes before the end, so from 6 before the end it is out of reach.
    EXPECT_EQ(TTagSearch(src, "freeGPS").Find(static_cast<int64_t>(data.size()) - 6), -1);
    EXPECT_EQ(TTagSearch(src, "freeGPS").Find(-3), 0);
    EXPECT_EQ(TTagSearch(src, "").Find(0), -1);
}

TEST(FindFirstOfEach, DenseLookAlikesDoNotHideATag)
{
    // Bytes that begin and end like the tags at most positions ("gsan", "gpsn",
    // "gse0"), with the real tags put in among them at every offset within a step.
    const Bytes units[] = {"gsan", "gpsn", "gse0", "gpsgsen"};
    for (const Bytes& unit : units) {
        // Steps of 3 share no factor with the unit lengths 4 and 7, so the tag meets every
        // alignment with the repeated unit.
        for (size_t at = 40000; at < 40000 + 40; at += 3) {
            Bytes data;
            while (data.size() < 100000) data += unit;
            data.replace(at, 4, "gsen");
            data.replace(at + 20000, 4, "gps0");
            data.replace(at + 50000, 7, "freeGPS");
            TMemorySource src(data.data(), data.size());
            const std::vector<int64_t> got = FindFirstOfEach(src, {"gpsa", "gps0", "gsea", "gsen"}, 0);
            // The unit "gpsgsen" contains a real gsen, so the first match may come long before the
            // one put in. The expected offsets are therefore searched for rather than written
            // down.
            auto plain = [&](const char* tag) {
                const size_t p = data.find(tag);
                return p == Bytes::npos ? int64_t{-1} : static_cast<int64_t>(p);
            };
            const std::vector<int64_t> want = {plain("gpsa"), plain("gps0"), plain("gsea"), plain("gsen")};
            EXPECT_EQ(got, want) << unit << " at " << at;
            EXPECT_EQ(Find(data, "freeGPS", 0), static_cast<int64_t>(data.find("freeGPS"))) << unit << " at " << at;
        }
    }
}
