/*
 * Checks the rules that turn a recording's file name and folder into its date, shown name, type
 * and rear partner. Most tests are tables run through a single body, with the near misses beside
 * the names that are accepted. The rules build on each other: the rear file search needs the rear
 * folder and the name one second later, so a change to either shows up in its rows too. Most cases
 * work on strings alone; one rear file test uses real files, and the last test looks entries up in
 * a catalogue.
 */
#include "FileData.h"
#include "NamingRules.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace vistrak {
namespace {

using test::LocalTime;

// The file time given to every case. Its date occurs in none of the names, so a result of 2021 can
// only be the fallback. The text below is the same local time and has to change with it.
const std::time_t kFileTime = LocalTime(2021, 3, 4, 5, 6, 7);
const char* const kFileTimeText = "2021-03-04 05:06:07";

// The older names need an extension: FILE190522-123456 alone falls back to the file time. The MP4
// pair layout does not, so 2024_0522_123536 is read as it stands.
struct TDateCase {
    const char* name;
    const char* expected;  // nullptr: the file time
};

class DateTimeFromNameTest : public ::testing::TestWithParam<TDateCase> {};

// A date is taken whole or not at all: a single invalid part, such as hour 24 or 30 February,
// gives the file time and not a corrected date.
TEST_P(DateTimeFromNameTest, ReadsTheLayoutOrFallsBackToTheFileTime)
{
    const TDateCase& c = GetParam();
    EXPECT_EQ(DateTimeFromName(c.name, kFileTime), c.expected ? c.expected : kFileTimeText) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, DateTimeFromNameTest,
    ::testing::Values(
        TDateCase{"FILE190522-123456.AVI", "2019-05-22 12:34:56"},
        TDateCase{"EMER190522_235959.MOV", "2019-05-22 23:59:59"},
        TDateCase{"PARK200229-000000.AVI", "2020-02-29 00:00:00"},   // leap day
        TDateCase{"FILE190229-000000.AVI", nullptr},                 // 2019 has no 29 February
        TDateCase{"FILE991332-250000.AVI", nullptr},                 // month 13
        TDateCase{"FILE190522-246000.AVI", nullptr},                 // hour 24
        TDateCase{"FILE190522-123460.AVI", nullptr},                 // second 60
        TDateCase{"FILE190431-120000.AVI", nullptr},                 // 31 April
        TDateCase{"FILE1905.AVI", nullptr},                          // too short
        TDateCase{"FILE190522-123456", nullptr},                     // single file: no extension
        TDateCase{"FILE19a522-123456.AVI", nullptr},                 // not a number
        TDateCase{"2019_0522_123456_001A.MP4", "2019-05-22 12:34:56"},   // MP4 pair layout
        TDateCase{"2024_0522_123536_001B.MP4", "2024-05-22 12:35:36"},
        TDateCase{"2024_0522_123536_001A", "2024-05-22 12:35:36"},       // single file: no extension
        TDateCase{"2024_0522_123536", "2024-05-22 12:35:36"},
        TDateCase{"2024_0230_123536_001A.MP4", nullptr},                 // 30 February
        TDateCase{"2024_0522_243536_001A.MP4", nullptr},                 // hour 24
        TDateCase{"2024_0522_12353_001A.MP4", nullptr},                  // a digit short
        TDateCase{"2024_0522_1235361001A.MP4", nullptr},                 // no separator after the time
        TDateCase{"2024-0522_123536_001A.MP4", nullptr},
        TDateCase{"0000_0522_123536_001A.MP4", nullptr},
        TDateCase{"F.AVI", nullptr},
        TDateCase{"", nullptr}));
// clang-format on

TEST(DateTimeFromName, DoesNotDependOnRegionalSettings)
{
    // The default QLocale belongs to the whole process, so it is kept here and put back for the
    // tests that follow.
    const QLocale saved;
    for (const char* name : {"en_US", "de_DE", "ko_KR", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // If a locale is not installed, setlocale changes nothing and returns null, so the check
        // still holds on such a machine but proves less.
        std::setlocale(LC_ALL, (std::string(name) + ".UTF-8").c_str());
        EXPECT_EQ(DateTimeFromName("FILE190522-123456.AVI", kFileTime), "2019-05-22 12:34:56") << name;
    }
    QLocale::setDefault(saved);
    std::setlocale(LC_ALL, "");
}

TEST(DisplayName, ScanAndSingleFileRules)
{
    // The two rules differ only for MP4. A scan also drops the final A, the front mark, so
    // 2019_0522_123456_001A.MP4 is listed as 2019_0522_123456_001, while a single opened file
    // keeps it.
    const struct {
        const char* file;
        const char* scan;
        const char* single;
    } cases[] = {
        {"FILE190522-123456.AVI", "FILE190522-123456", "FILE190522-123456"},
        {"EMER190522-123456.mov", "EMER190522-123456", "EMER190522-123456"},
        {"2019_0522_123456_001A.MP4", "2019_0522_123456_001", "2019_0522_123456_001A"},
        {"abcA.mp4", "abc", "abcA"},
        {"FILE.avi.AVI", "FILE.AVI", "FILE.AVI"},  // only the first occurrence goes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayNameForScan(c.file), c.scan) << c.file;
        EXPECT_EQ(DisplayNameForFile(c.file), c.single) << c.file;
    }
}

// The tag is 128 for FILE, 130 for EMER, 152 for MANU, 161 for PARK and 0 for a name with none of
// these prefixes.
struct TTypeCase {
    const char* name;
    // Ends in a slash for a scanned file. For a single file it is the full path, and the name then
    // comes without its extension.
    const char* folder;
    int tag;
};

class RecordingTypeTest : public ::testing::TestWithParam<TTypeCase> {};

// An MP4 name is judged by its folder alone: PARK190522-123456A.MP4 is 128 in Movie_Front and 130
// in RO_x, and its prefix is ignored. Without the extension the prefix counts again and gives 161.
TEST_P(RecordingTypeTest, PrefixOrMp4Folder)
{
    const TTypeCase& c = GetParam();
    EXPECT_EQ(RecordingTypeTag(c.name, c.folder), c.tag) << c.name << " in " << c.folder;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, RecordingTypeTest,
    ::testing::Values(
        TTypeCase{"FILE190522-123456.AVI", "/card/", 128},
        TTypeCase{"EMER190522-123456.MOV", "/card/RO_Front/", 130},  // folder rule is for MP4 only
        TTypeCase{"MANU190522-123456.AVI", "/card/", 152},
        TTypeCase{"PARK190522-123456.MOV", "/card/RO_Front/", 161},
        TTypeCase{"file190522-123456.AVI", "/card/", 0},             // prefixes are case-sensitive
        TTypeCase{"movie.avi", "/card/", 0},
        TTypeCase{"2019_0522_123456_001A.MP4", "/card/RO_Front/", 130},
        TTypeCase{"2019_0522_123456_001A.MP4", "/card/Movie_Front/", 128},
        TTypeCase{"PARK190522-123456A.MP4", "/card/Movie_Front/", 128},
        TTypeCase{"PARK190522-123456A.mp4", "/card/RO_x/", 130},     // extension upper-cased
        TTypeCase{"x.MP4", "/card/ro_front/", 128},                  // "/RO_" is case-sensitive
        // A single file is judged by its name without extension, in its full path.
        TTypeCase{"PARK190522-123456A", "/card/Movie_Front/PARK190522-123456A.MP4", 161}));
// clang-format on

TEST(RecordingTypeText, TextOfTheCurrentLanguage)
{
    TTextTables texts;
    texts.LoadTextTables();
    const struct {
        const char* lang;
        const char* normal;
        const char* event;
        const char* manual;
        const char* park;
    } rows[] = {{"ENG", "Normal", "Emergency", "Manual", "Parking"},
                {"KOR", "상시", "상황발생", "수동", "주차"},
                {"JAP", "常時", "衝撃検知", "手動", "パーキング"},
                {"", "", "", "", ""}};
    // The tables are loaded once and only the language code changes, so the text has to be looked
    // up at each call. An empty code gives empty texts.
    for (const auto& r : rows) {
        texts.gstrDefaultLang = r.lang;
        EXPECT_EQ(RecordingTypeText("FILE1.AVI", "/", texts), r.normal);
        EXPECT_EQ(RecordingTypeText("EMER1.AVI", "/", texts), r.event);
        EXPECT_EQ(RecordingTypeText("MANU1.AVI", "/", texts), r.manual);
        EXPECT_EQ(RecordingTypeText("PARK1.AVI", "/", texts), r.park);
        // A name without a known prefix has no type, hence no text in any language.
        EXPECT_EQ(RecordingTypeText("x.AVI", "/", texts), "");
    }
}

TEST(NameOneSecondLater, Cases)
{
    // The name is cut after the time and the suffix added. Seconds carry into minutes and hours,
    // so 125959 becomes 130000, and 235959 wraps to 000000 with the date unchanged. An impossible
    // or incomplete time gives an empty string.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"2019_0522_123456_002B.MP4", "2019_0522_123457_S"},
        {"2019_0522_235959_002B.MP4", "2019_0522_000000_S"},  // the date is not changed
        {"2019_0522_125959_002B.MP4", "2019_0522_130000_S"},
        {"2019_0522_246000_002B.MP4", ""},  // not a time
        {"2019_0522_12a456_002B.MP4", ""},
        {"2019_0522_1234", ""},  // fewer than six characters
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NameOneSecondLater(c.name, "_S"), c.expected) << c.name;
}

TEST(RearFolder, FrontFolderRules)
{
    EXPECT_EQ(RearFolderFor("/c/DCIM/Movie_Front/"), "/c/DCIM/Movie_Rear/");
    EXPECT_EQ(RearFolderFor("/c/RO_Front/"), "/c/RO_Rear/");
    // Only the RO folder is replaced when both names occur; Movie_Front further up stays.
    EXPECT_EQ(RearFolderFor("/c/Movie_Front/RO_Front/"), "/c/Movie_Front/RO_Rear/");  // RO wins
    EXPECT_EQ(RearFolderFor("/c/movie_front/"), "/c/movie_front/");                   // case-sensitive
    // Without a front folder in the path, the rear is expected beside the front file.
    EXPECT_EQ(RearFolderFor("/c/other/"), "/c/other/");                               // own folder
}

struct TRearCase {
    const char* display;
    const char* existing;  // rear file present in the rear folder, or ""
    const char* expected;  // name expected in the rear folder
};

class RearFileTest : public ::testing::TestWithParam<TRearCase> {};

// The rear carries the next number and the mark B. It is looked for at the front's time, then one
// second later; if neither exists, the name two seconds later is returned without being found. So
// 2019_0522_123456_001 with no rear gives 2019_0522_123458_002B.MP4. The number wraps from 999 to
// 001, and one that is not numeric also gives 001.
TEST_P(RearFileTest, Candidates)
{
    const TRearCase& c = GetParam();
    const std::string front = "/card/DCIM/Movie_Front/", rear = "/card/DCIM/Movie_Rear/";
    std::vector<std::string> asked;
    auto exists = [&](const std::string& p) {
        asked.push_back(p);
        // An empty name means that no file exists; without the first test the rear folder's own
        // path would count as a hit.
        return *c.existing && p == rear + c.existing;
    };
    EXPECT_EQ(RearFileFor(c.display, front, exists), rear + c.expected) << c.display;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, RearFileTest,
    ::testing::Values(
        TRearCase{"2019_0522_123456_001", "2019_0522_123456_002B.MP4", "2019_0522_123456_002B.MP4"},
        TRearCase{"2019_0522_123456_001", "2019_0522_123457_002B.MP4", "2019_0522_123457_002B.MP4"},
        TRearCase{"2019_0522_123456_001", "", "2019_0522_123458_002B.MP4"},   // third taken anyway
        TRearCase{"2019_0522_123456_999", "2019_0522_123456_001B.MP4", "2019_0522_123456_001B.MP4"},
        TRearCase{"2019_0522_235959_005", "2019_0522_000000_006B.MP4", "2019_0522_000000_006B.MP4"},
        TRearCase{"2019_0522_123456_abc", "2019_0522_123456_001B.MP4", "2019_0522_123456_001B.MP4"},
        TRearCase{"abc", "", ""}));  // no time in the name: the rear folder alone

TEST(RearFile, LooksInTheFrontFilesOwnFolderWithoutFrontFolderName)
{
    test::TTree tree;
    tree.Touch("cam/2019_0522_123456_002B.MP4");
    // No callback is passed here, so the real file in the tree has to be found.
    EXPECT_EQ(RearFileFor("2019_0522_123456_001", tree.Root() + "cam/"),
              tree.Root() + "cam/2019_0522_123456_002B.MP4");
}

TEST(Catalogue, FindFileDataIndexIsCaseSensitive)
{
    TCatalogue cat;
    cat.Append("FILE1", "/card/FILE1.AVI");
    cat.Append("FILE2", "/card/FILE2.AVI");
    // Indexes start at 0, so the second entry is 1, and -1 means not found.
    EXPECT_EQ(cat.FindFileDataIndex("/card/FILE2.AVI"), 1);
    EXPECT_EQ(cat.FindFileDataIndex("/card/file2.avi"), -1);
    // The whole path has to match; a path that is merely the beginning of an entry is not enough.
    EXPECT_EQ(cat.FindFileDataIndex("/card/FILE2.AV"), -1);
    // This lookup goes by the shown name, not by the path used above.
    EXPECT_TRUE(cat.IsFileNameListed("FILE1"));
    // clang-format on
    EXPECT_FALSE(cat.IsFileNameListed("file1"));
}

}  // namespace
}  // namespace vistrak
