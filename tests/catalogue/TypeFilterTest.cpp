#include "SizeText.h"
#include "TypeFilter.h"

#include <gtest/gtest.h>

namespace vistrak {
namespace {

TEST(TypeFilter, EveryCodeOnAMixedCatalogue)
{
    // name, dir, then listed under ALL FILE EMER MANU PARK
    const struct {
        const char* name;
        const char* dir;
        const char* listed;
    } rows[] = {
        {"EMER190522-123456", "/D/DATA/EMER190522-123456.AVI", "11100"},  // outside /RO_: also FILE
        {"FILE190522-123500", "/D/DATA/FILE190522-123500.AVI", "11000"},
        {"MANU190522-123600", "/D/DATA/MANU190522-123600.AVI", "11010"},
        {"PARK190522-123700", "/D/DATA/PARK190522-123700.MOV", "11001"},
        {"PARK190522-123800", "/D/RO_Park/PARK190522-123800.MOV", "10101"},
        {"2019_0522_123456_001", "/D/Movie_Front/2019_0522_123456_001A.MP4", "11000"},
        {"2019_0522_123456_002", "/D/RO_Front/2019_0522_123456_002A.MP4", "10100"},
        {"FILE190522-130000", "/D/RO_Front/FILE190522-130000.AVI", "11100"},
        {"movie", "/D/DATA/movie.avi", "01000"},
    };
    const char* codes[] = {"ALL", "FILE", "EMER", "MANU", "PARK"};
    for (const auto& r : rows)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(IsListedUnderFilter(r.name, r.dir, codes[c]), r.listed[c] == '1') << r.dir << " " << codes[c];
    for (const char* other : {"", "all", "Normal", "EVENT"})
        EXPECT_FALSE(IsListedUnderFilter("FILE1", "/D/FILE1.AVI", other)) << other;
}

TEST(SizeText, KibibytesRoundedAndGrouped)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(SizeText(157286400, us), "153,600 k");
    EXPECT_EQ(SizeText(157286400, de), "153.600 k");
    EXPECT_EQ(SizeText(0, us), "0 k");
    EXPECT_EQ(SizeText(26, us), "1 k");  // a small file is not shown as empty
    EXPECT_EQ(SizeText(511, us), "1 k");
    EXPECT_EQ(SizeText(512, us), "1 k");
    EXPECT_EQ(SizeText(1024 * 1024 * 1024ull * 3, us), "3,145,728 k");
}

}  // namespace
}  // namespace vistrak
