// The last five sources in the settings file: their text, the order and the cap.
#include "IniFile.h"
#include "RecentSources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;

TEST(RecentSources, TextOfAnEntryAndBack)
{
    // One table serves both directions: a text with a source must parse to it and be printed back
    // unchanged, while a text with nullopt must be refused. The refused ones are an empty text, a
    // kind without a path, a path without a kind and an unknown kind.
    struct Case {
        const char* text;
        std::optional<TRecentSource> source;
    } cases[] = {
        {"DRIVE|/media/usb1/", TRecentSource{TSourceKind::Drive, "/media/usb1/"}},
        {"FILE|/cards/a b/FILE190522-120000.AVI", TRecentSource{TSourceKind::File, "/cards/a b/FILE190522-120000.AVI"}},
        {"FOLDER|/cards/x|y/", TRecentSource{TSourceKind::Folder, "/cards/x|y/"}},  // the first bar splits
        {"", std::nullopt},
        {"FOLDER|", std::nullopt},
        {"/cards/", std::nullopt},
        {"DISK|/media/usb1/", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseRecentSource(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.source) << c.text;
        // Refused texts have no source to print, so only the accepted ones make the round trip.
        if (c.source) {
            EXPECT_EQ(RecentSourceText(*c.source), QString::fromUtf8(c.text));
        }
    }
}

TEST(RecentSources, NewestFirstWithoutCopiesAtMostFive)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/conf.ini";
    const TRecentSource a{TSourceKind::Folder, "/a/"};
    // Without a settings file nothing is written.
    RememberRecentSource(ini, a);
    EXPECT_FALSE(QFile::exists(ini));

    // The list is kept only in a settings file that exists, so an unrelated setting creates it
    // first; the same setting is read again at the end.
    TIniFile(ini).WriteString("LANG", "DEFAULT", "ENG");
    EXPECT_TRUE(ReadRecentSources(ini).isEmpty());
    QVector<TRecentSource> opened;
    // Seven sources are two more than the list holds. Prepending keeps the newest first, so opened
    // runs from /src6 down to /src0 and its first five are /src6 to /src2.
    for (int i = 0; i < 7; ++i) {
        const TRecentSource s{i % 2 ? TSourceKind::File : TSourceKind::Folder, QStringLiteral("/src%1").arg(i)};
        RememberRecentSource(ini, s);
        opened.prepend(s);
    }
    EXPECT_EQ(ReadRecentSources(ini), opened.mid(0, 5));
    // Opening one again moves it to the front; the others keep their order.
    RememberRecentSource(ini, opened[3]);
    // opened[3] is /src3, so the list becomes /src3, /src6, /src5, /src4, /src2.
    EXPECT_EQ(ReadRecentSources(ini), (QVector<TRecentSource>{opened[3], opened[0], opened[1], opened[2], opened[4]}));
    // Same path, other kind: another source.
    RememberRecentSource(ini, TRecentSource{TSourceKind::Drive, opened[0].path});
    // The new Drive entry for /src6 pushes out the last one, /src2, and /src3 moves to second
    // place.
    EXPECT_EQ(ReadRecentSources(ini).size(), 5);
    EXPECT_EQ(ReadRecentSources(ini)[1], opened[3]);
    // The other settings stay.
    EXPECT_EQ(TIniFile(ini).ReadString("LANG", "DEFAULT", "?"), "ENG");
    EXPECT_EQ(TIniFile(ini).ReadString("RECENT", "SOURCE1", "?"), "DRIVE|/src6");
}

TEST(RecentSources, FewerThanFiveLeaveTheOtherKeysEmpty)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/conf.ini";
    // A lone entry in the fourth key leaves gaps before it; remembering another source closes
    // them, so the old one ends up in SOURCE2.
    TIniFile(ini).WriteString("RECENT", "SOURCE4", "FOLDER|/old/");
    RememberRecentSource(ini, TRecentSource{TSourceKind::File, "/x.AVI"});
    EXPECT_EQ(ReadRecentSources(ini),
              (QVector<TRecentSource>{{TSourceKind::File, "/x.AVI"}, {TSourceKind::Folder, "/old/"}}));
    EXPECT_EQ(TIniFile(ini).ReadString("RECENT", "SOURCE2", "?"), "FOLDER|/old/");
    // The fallback "?" differs from the expected empty text, so getting the default back would
    // fail here.
    EXPECT_EQ(TIniFile(ini).ReadString("RECENT", "SOURCE5", "?"), "");
}
