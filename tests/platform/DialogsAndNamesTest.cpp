// Dialogs that nothing waits for give the focus back when they close, and the
// names the program makes for its files fit in a folder entry; a path of any
// bytes comes back as the same bytes.
#include "FileNames.h"
#include "OpenDialogs.h"
#include "PathBytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    const QString kana = QString::fromUtf8("あ");                 // three bytes of UTF-8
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

// Every byte string is a path that comes back whole; valid UTF-8 reads as the
// same text as everywhere else in the program, and only the bytes that are not
// UTF-8 are escaped and shown as replacement characters.
TEST(PathBytes, AnyBytesComeBackAndValidUtf8ReadsAsItAlwaysDid)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;         // UTF-8: decodes as QString::fromUtf8
        const char* shown;  // DisplayName as UTF-8 (nullptr: the same as the bytes)
    };
    const Case cases[] = {
        {"ASCII", "/card/FILE240522-123456F.AVI", true, nullptr},
        {"Korean", "/카드/주행_240522.MP4", true, nullptr},
        {"Japanese", "/カード/ファイル.MOV", true, nullptr},
        {"four-byte character", "/card/\xF0\x9F\x9A\x97.mp4", true, nullptr},
        {"lone 0xFF", "/card/FILE240522-123456\xff.AVI", false, "/card/FILE240522-123456\xEF\xBF\xBD.AVI"},
        {"Latin-1 name", "/card/caf\xe9.avi", false, "/card/caf\xEF\xBF\xBD.avi"},
        {"cut two-byte sequence at the end", "/card/a\xC3", false, nullptr},
        {"cut three-byte sequence before ASCII", "/card/\xED\x95.avi", false, nullptr},
        {"cut four-byte sequence", "\xF0\x9F\x9A", false, nullptr},
        {"overlong slash", "/card/\xC0\xAF.avi", false, nullptr},
        {"overlong three-byte NUL", "\xE0\x80\x80", false, nullptr},
        {"encoded surrogate", "/card/\xED\xB2\x80.avi", false, nullptr},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, nullptr},
        {"stray continuation bytes", "\x80\xBF/x", false, nullptr},
        {"empty", "", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = PathFromBytes(c.bytes);
        EXPECT_EQ(PathToBytes(path), c.bytes);
        EXPECT_EQ(HasEscapedBytes(path), !c.valid);
        const QString shown = DisplayName(path);
        EXPECT_FALSE(HasEscapedBytes(shown));
        if (c.valid) {
            EXPECT_EQ(path, QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
            EXPECT_EQ(shown, path);
        } else {
            EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
        }
        if (c.shown) {
            EXPECT_EQ(shown.toStdString(), std::string(c.shown));
        }
    }
    // An escape made by one path and a character of another never meet: every
    // two-byte string round-trips.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(PathToBytes(PathFromBytes(bytes)), bytes) << a << " " << b;
        }
}

// The file system is asked with the path's own bytes.
TEST(PathBytes, AFileWithAByteThatIsNotUtf8IsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bytes = QFile::encodeName(dir.path()).toStdString() + "/FILE\xff.AVI";
    // Qt cannot remove a name that is not UTF-8: the file goes by its bytes.
    struct RemoveAtEnd {
        std::string bytes;
        ~RemoveAtEnd() { ::unlink(bytes.c_str()); }
    } removeAtEnd{bytes};
    const int fd = ::open(bytes.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString path = PathFromBytes(bytes);
    EXPECT_TRUE(IsFileAt(path));
    EXPECT_TRUE(ExistsAt(path));
    EXPECT_FALSE(IsFileAt(dir.path()));
    EXPECT_TRUE(ExistsAt(dir.path()));
    // What Qt makes of the shown name is another file.
    EXPECT_FALSE(IsFileAt(DisplayName(path)));
}

// A name as a dialog shows it, a dropped URL and a relative path all lead back
// to the bytes on disk; a shown name that two entries share is left as it is.
TEST(PathBytes, ShownNamesUrlsAndRelativePathsFindTheBytesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    const std::string folder = root + "/card\xff";
    const std::string file = folder + "/FILE\xfe.AVI";
    const std::string twinA = root + "/twin\xf8", twinB = root + "/twin\xf9";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(twinA.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(twinB.c_str(), 0755), 0);
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct RemoveAtEnd {
        std::vector<std::string> paths;
        ~RemoveAtEnd()
        {
            for (const std::string& p : paths) ::remove(p.c_str());
        }
    } removeAtEnd{{file, folder, twinA, twinB}};

    const QString onDisk = PathFromBytes(file);
    EXPECT_EQ(PathOfShownName(DisplayName(onDisk)), onDisk);
    EXPECT_EQ(PathOfShownName(DisplayName(PathFromBytes(folder)) + "/"), PathFromBytes(folder) + "/");
    EXPECT_EQ(PathOfShownName(onDisk), onDisk);
    const QString ambiguous = DisplayName(PathFromBytes(twinA));
    EXPECT_EQ(PathOfShownName(ambiguous), ambiguous);
    const QString missing = DisplayName(PathFromBytes(folder + "/none\xff"));
    EXPECT_EQ(PathOfShownName(missing), missing);

    EXPECT_EQ(PathOfLocalUrl(
                  QUrl::fromEncoded(QByteArray("file://") + QByteArray::fromStdString(file).toPercentEncoding("/"))),
              onDisk);
    EXPECT_EQ(PathOfLocalUrl(QUrl::fromLocalFile(dir.path())), dir.path());
    EXPECT_TRUE(PathOfLocalUrl(QUrl("https://example.org/a")).isEmpty());

    const QString cwd = QDir::currentPath();
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    const QString absolute = AbsolutePathOf("FILE\xef\xbf\xbd.AVI");  // not what is on disk: made absolute only
    const QString relative = AbsolutePathOf(PathFromBytes("./FILE\xfe.AVI"));
    ASSERT_TRUE(QDir::setCurrent(cwd));
    EXPECT_EQ(absolute, PathFromBytes(folder) + "/" + QString::fromUtf8("FILE\xef\xbf\xbd.AVI"));
    EXPECT_EQ(relative, onDisk);
    EXPECT_TRUE(IsFolderAt(PathFromBytes(folder)));
    EXPECT_FALSE(IsFolderAt(onDisk));
    EXPECT_EQ(AbsolutePathOf("/a/b"), "/a/b");
}

}  // namespace
}  // namespace vistrak
