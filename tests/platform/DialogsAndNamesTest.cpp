// Dialogs that nothing waits for give the focus back when they close, and the
// names the program makes for its files fit in a folder entry.
#include "FileNames.h"
#include "OpenDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

TEST(OpenDialogs, TheWindowHasTheFocusAgainWhenABoxCloses)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    OpenMessageBox(&window, QMessageBox::Information, "text");  // returns at once
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }));
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

TEST(FileNames, MadeNamesKeepTheirTailAndFitOneFolderEntry)
{
    const QString kana = QString::fromUtf8("あ");  // three bytes of UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x97");  // four bytes, a surrogate pair
    const struct {
        QString stem;
        QString tail;
        bool shortened;
    } cases[] = {
        {"FILE240522-123456", "_00-01.000_FRONT.png", false},
        {QString(250, 'a'), "_00-01.000_FRONT.png", true},
        {kana.repeated(90), "_00:00:01-00:00:05.mp4", true},
        {emoji.repeated(70), ".gpx", true},
    };
    for (const auto& c : cases) {
        const QString name = MadeFileName(c.stem, c.tail);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith(c.tail));
        EXPECT_LE(name.toUtf8().size() + kFileNameNumberBytes, kFileNameMaxBytes);
        EXPECT_EQ(name.size() < c.stem.size() + c.tail.size(), c.shortened);
        EXPECT_TRUE(c.stem.startsWith(name.chopped(c.tail.size())));
        EXPECT_FALSE(name.toUtf8().contains("\xEF\xBF\xBD"));  // no character cut in half
    }
}

} // namespace
} // namespace vistrak
