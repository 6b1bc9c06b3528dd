#include "TextTables.h"

#include <gtest/gtest.h>

using namespace vistrak;

TEST(TextTables, EveryTagInEveryLanguage)
{
    TTextTables t;
    t.LoadTextTables();
    for (const char* lang : {kLangKOR, kLangENG, kLangJAP})
        for (int tag = 101; tag <= 161; ++tag)
            EXPECT_FALSE(t.Text(lang, tag).isEmpty()) << lang << " " << tag;
    EXPECT_EQ(t.gstlENG.first(), "101=Menu");
}

TEST(TextTables, LookupByCurrentLanguage)
{
    TTextTables t;
    t.LoadTextTables();
    t.gstrDefaultLang = "JAP";
    EXPECT_EQ(t.Text(130), QString::fromUtf8("衝撃検知"));
    EXPECT_EQ(t.Text(116), QString::fromUtf8("再生/一時停止"));
    t.gstrDefaultLang = "KOR";
    EXPECT_EQ(t.Text(154), QString::fromUtf8("미디어 선택"));
    EXPECT_EQ(t.Text(999), "");
    t.gstrDefaultLang = "FRA";
    EXPECT_EQ(t.Text(154), "");
}
