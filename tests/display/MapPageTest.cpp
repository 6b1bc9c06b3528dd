#include "MapPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;

TEST(MapPage, MarkerTextKeepsSpacesAndTurnsBackslashes)
{
    EXPECT_EQ(MarkerText(QStringLiteral("C:\\Program Files\\Viewer\\")),
              QStringLiteral("'file://C:/Program Files/Viewer/gmap_ufo.png'"));
    EXPECT_EQ(MarkerText(QStringLiteral("/opt/my viewer/")), QStringLiteral("'file:///opt/my viewer/gmap_ufo.png'"));
    // An apostrophe cannot end the string literal early.
    EXPECT_EQ(MarkerText(QStringLiteral("/home/o'neil/")), QStringLiteral("'file:///home/o\\'neil/gmap_ufo.png'"));
}

TEST(MapPage, PlaceholdersAreAllReplaced)
{
    const QString key = QStringLiteral("AIzaSyAbcdefghijklmnopqrstuvwxyz0123-_9");
    const QString page = QStringLiteral("a $MAPKEY$ b $MAPKEY$ c $MARKER$ d $TILES$ e $mapkey$");
    EXPECT_EQ(FillMapPage(page, key, QStringLiteral("/x y/"), QStringLiteral("https://t/{z}/{x}/{y}.png")),
              QStringLiteral("a ") + key + QStringLiteral(" b ") + key +
                  QStringLiteral(" c 'file:///x y/gmap_ufo.png' d \"https://t/{z}/{x}/{y}.png\" e $mapkey$"));
    const QString plain = QStringLiteral("<html>\r\nno placeholders\r\n</html>\r\n");
    EXPECT_EQ(FillMapPage(plain, key, QStringLiteral("/p/"), QStringLiteral("t")), plain);
}

TEST(MapPage, UnsafeKeyAndTemplateCannotBreakOutOfTheScript)
{
    const QString page = QStringLiteral("k='$MAPKEY$'; t=$TILES$;");
    EXPECT_FALSE(IsValidMapKey(QStringLiteral("abc'; alert(1); '")));
    EXPECT_TRUE(IsValidMapKey(QString()));
    EXPECT_EQ(FillMapPage(page, QStringLiteral("a'b"), QStringLiteral("/"), QStringLiteral("x")),
              QStringLiteral("k=''; t=\"x\";"));
    EXPECT_EQ(FillMapPage(page, QString(), QStringLiteral("/"), QStringLiteral("a\"</script>b")),
              QStringLiteral("k=''; t=\"a\\\"<\\/script>b\";"));
}

TEST(MapPage, NumberTexts)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {37.558333, "37.558333"},
        {127.004167, "127.004167"},
        {127, "127"},
        {0, "0"},
        {-37.552057, "-37.552057"},
        {0.000001, "1E-6"},
        {-0.0000015, "-1.5E-6"},
        {0.00001, "0.00001"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {179.999999, "179.999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapNumberText(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST(MapPage, SetLatLagScript)
{
    EXPECT_EQ(SetLatLagScript(37.558333, 127.004167, true),
              QStringLiteral("setLatLag(37.558333, 127.004167, 11, 1, 1)"));
    EXPECT_EQ(SetLatLagScript(-33.5, 151, false), QStringLiteral("setLatLag(-33.5, 151, 11, 0, 0)"));
}

TEST(MapPage, ReadingThePageText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.html"));
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("a\nb"), QStringLiteral("a\r\nb\r\n")},
        {QByteArray("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")},
        {QByteArray("a\rb\n\nc"), QStringLiteral("a\r\nb\r\n\r\nc\r\n")},
        {QByteArray("\xEF\xBB\xBF\xEC\xA7\x80\xEB\x8F\x84\n"), QStringLiteral("\uC9C0\uB3C4\r\n")},
        {QByteArray("\xFF\xFEh\0i\0\n\0", 8), QStringLiteral("hi\r\n")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        QString text, error;
        ASSERT_TRUE(ReadMapPageText(path, &text, &error));
        EXPECT_EQ(text, c.text) << c.bytes.toHex().toStdString();
    }
    QString text, error;
    EXPECT_FALSE(ReadMapPageText(dir.filePath(QStringLiteral("none.html")), &text, &error));
    EXPECT_FALSE(error.isEmpty());
}
