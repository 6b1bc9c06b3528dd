// The main window's start-up, settings and languages, on a real window.
#include "ImageButton.h"
#include "IniFile.h"
#include "MapWindow.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "Version.h"
#include "uMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vistrak;

namespace {

struct Program {
    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<TProgramWindows> windows;
    // The web engine writes the map profile's last files a moment after the windows
    // go: a removal that meets a new file fails, and is repeated until the folder is gone.
    ~Program()
    {
        windows.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(dir.path()).removeRecursively(); }, 30000)) << "left behind";
    }

    QString Path() const { return dir.path() + "/"; }
    QString Conf() const { return Path() + "env/conf.ini"; }
    void WriteConf(const QByteArray& text)
    {
        QDir().mkpath(Path() + "env");
        QFile f(Conf());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QByteArray ReadConf() const
    {
        QFile f(Conf());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The three windows as the program makes them; the main window shown.
    TfrmMain* Start()
    {
        windows = std::make_unique<TProgramWindows>(Path());
        TfrmMain* w = windows->frmMain.get();
        w->ShowMessageBoxes(false);
        QObject::connect(w, &TfrmMain::MessageShown, [this](const QString& t, bool error) {
            if (error) errors << t;
        });
        w->show();
        return w;
    }
};

}  // namespace

TEST(MainWindow, FirstStartWritesDefaultsAndSpeaksJapanese)
{
    Program p;
    QDir().mkpath(p.Path() + "env");
    auto w = p.Start();
    TIniFile ini(p.Conf());
    EXPECT_EQ(ini.ReadString("CONF", "SPEED", "?"), "0");
    EXPECT_EQ(ini.ReadString("LANG", "DEFAULT", "?"), "JAP");
    EXPECT_EQ(ini.ReadString("USER", "VOLUME", "?"), "64");
    EXPECT_EQ(w->Ui().lblSpeedUnit->text(), "km/h");
    EXPECT_EQ(w->Ui().chkEvent->text(), QString::fromUtf8("衝撃検知"));
    EXPECT_EQ(w->Ui().btnPlay->toolTip(), QString::fromUtf8("再生/一時停止"));
    EXPECT_EQ(w->Ui().btnOpenFolder->text(), QString::fromUtf8("メディアを選択"));
    const QAbstractItemModel* list = w->Ui().grdFiles->model();
    ASSERT_TRUE(list);
    QStringList captions;
    for (int c = 0; c < list->columnCount(); ++c) captions << list->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(captions.contains(QString::fromUtf8("ファイル日付"))) << captions.join("|").toStdString();
    EXPECT_EQ(w->Ui().btnLanguage->text(), QString::fromUtf8("日本語"));
    EXPECT_TRUE(w->Ui().mnuJap->isChecked());
    EXPECT_TRUE(p.errors.isEmpty());
    EXPECT_EQ(w->size(), QSize(1200, 620));
    EXPECT_EQ(w->Ui().pnlFront->geometry(), QRect(0, 70, 700, 393));
    EXPECT_EQ(w->Parts().layout->FrontRect(), QRect(0, 70, 700, 393));
    EXPECT_EQ(w->Parts().layout->RearRect(), QRect(705, 70, 487, 273));
    EXPECT_TRUE(QDir(p.Path() + "temp").exists());
}

TEST(MainWindow, SettingsValuesAsRead)
{
    struct Case {
        const char* conf;
        const char* unit;
        int volume;
        const char* chkAll;  // designed text stays when no language applies
    } cases[] = {
        {"[CONF]\nSPEED=0x2\n[LANG]\nDEFAULT=ENG\n", "knots", 64, "All"},
        {"[CONF]\nSPEED=1\n[LANG]\nDEFAULT=KOR\n[USER]\nVOLUME=100\n", "mi/h", 100, "전체"},
        {"[CONF]\nSPEED=3\n[LANG]\nDEFAULT=FRA\n[USER]\nVOLUME=abc\n", "km/h", 64, "All"},
    };
    for (const Case& c : cases) {
        Program p;
        p.WriteConf(c.conf);
        auto w = p.Start();
        EXPECT_EQ(w->Ui().lblSpeedUnit->text(), c.unit) << c.conf;
        EXPECT_EQ(w->Ui().trkVolume->value(), c.volume) << c.conf;
        EXPECT_EQ(w->Ui().chkAll->text(), QString::fromUtf8(c.chkAll)) << c.conf;
    }
}

TEST(MainWindow, DefaultPositionIsReadWithTheLocale)
{
    Program p;
    p.WriteConf("[LANG]\nDEFAULT=ENG\n[DEF_LATLON]\nLAT=37,5\nLON=127.5\n");
    QLocale::setDefault(QLocale::c());
    auto w = p.Start();
    EXPECT_DOUBLE_EQ(w->DefaultLatitude(), 0);
    EXPECT_DOUBLE_EQ(w->DefaultLongitude(), 127.5);
}

TEST(MainWindow, ChoosingALanguageChangesOnlyThatKey)
{
    Program p;
    p.WriteConf("; kept\n[CONF]\nSPEED=2\n[LANG]\nDEFAULT=JAP\n[USER]\nVOLUME=80\n[SAVE]\nDIR=/x/\n");
    auto w = p.Start();
    const QByteArray before = p.ReadConf();
    w->mnuEngClick();
    QByteArray expected = before;
    expected.replace("DEFAULT=JAP", "DEFAULT=ENG");
    EXPECT_EQ(p.ReadConf(), expected);
    EXPECT_EQ(w->Ui().mnuJap->text(), "Japanese");
    EXPECT_EQ(w->Ui().mnuKor->text(), "Korean");
    EXPECT_EQ(w->Ui().btnLanguage->text(), "English");
    EXPECT_EQ(w->Ui().btnReset->text(), "Reset");
    w->mnuKorClick();
    EXPECT_EQ(w->Ui().btnLanguage->text(), QString::fromUtf8("한국어"));
    EXPECT_EQ(w->Ui().Label4->text(), QString::fromUtf8("좌/우 :"));
    EXPECT_EQ(w->Ui().btnClose->toolTip(), "Close");  // no tag: never translated
    EXPECT_TRUE(w->Ui().mnuKor->isChecked());
    EXPECT_FALSE(w->Ui().mnuEng->isChecked());
}

// Start-up done: the window centred on its screen, one language, the view places kept.
void ExpectCompleteStart(TfrmMain* w)
{
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 2) << "centred";
    EXPECT_EQ(w->Ui().chkEvent->text(), QString::fromUtf8("衝撃検知"));
    EXPECT_EQ(w->Ui().btnOpenFolder->text(), QString::fromUtf8("メディアを選択"));
    EXPECT_TRUE(w->Ui().mnuJap->isChecked());
    EXPECT_EQ(w->Parts().layout->FrontRect(), QRect(0, 70, 700, 393));
    EXPECT_EQ(w->Parts().layout->RearRect(), QRect(705, 70, 487, 273));
    EXPECT_FALSE(w->Parts().layout->FullViewRect().isEmpty());
    // The version shown in the title bar is the project's version.
    EXPECT_EQ(w->Ui().lblVersion->text(), QStringLiteral("[ver. " VISTRAK_VERSION "]"));
}

// Start-up and settings writes report a problem through a call queued on the window
// thread: once a call queued after them has run, every report made so far has come.
void RunQueuedCalls()
{
    QObject marker;
    bool ran = false;
    QMetaObject::invokeMethod(
        &marker, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
}

TEST(MainWindow, FirstStartWithoutTheSettingsFolderMakesIt)
{
    Program p;
    ASSERT_FALSE(QDir(p.Path() + "env").exists());
    auto w = p.Start();
    RunQueuedCalls();
    EXPECT_TRUE(p.errors.isEmpty()) << p.errors.join("|").toStdString();
    ASSERT_TRUE(QFileInfo(p.Conf()).isFile());
    TIniFile ini(p.Conf());
    EXPECT_EQ(ini.ReadString("LANG", "DEFAULT", "?"), "JAP");
    EXPECT_EQ(ini.ReadString("USER", "VOLUME", "?"), "64");
    ExpectCompleteStart(w);
}

TEST(MainWindow, UnwritableSettingsAreReportedOnceAndStartGoesOn)
{
    Program p;
    QFile blocker(p.Path() + "env");  // a file where the folder should be: nothing can be written
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto w = p.Start();
    RunQueuedCalls();
    ASSERT_EQ(p.errors.size(), 1) << p.errors.join("|").toStdString();
    EXPECT_EQ(p.errors.first(), "Unable to write to " + p.Conf());
    EXPECT_TRUE(w->isVisible());
    ExpectCompleteStart(w);
    // Later writes are logged, not shown again.
    for (int v : {10, 20, 30}) w->Ui().trkVolume->setValue(v);
    w->mnuEngClick();
    RunQueuedCalls();
    EXPECT_EQ(p.errors.size(), 1);
    EXPECT_EQ(w->Ui().chkAll->text(), "All") << "the language applies although it cannot be kept";
    QFile log(p.Path() + "DebugFile.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_GE(log.readAll().count("Unable to write to " + p.Conf().toUtf8()), 4);
}

TEST(MainWindow, UnreadableSettingsAreReportedAndLeftUntouched)
{
    Program p;
    QDir().mkpath(p.Path() + "env");
    // Reading fails with an input/output error for every user, root included.
    ASSERT_TRUE(QFile::link("/proc/self/mem", p.Conf()));
    auto w = p.Start();
    RunQueuedCalls();
    ASSERT_EQ(p.errors.size(), 1) << p.errors.join("|").toStdString();
    EXPECT_EQ(p.errors.first(), "Unable to read " + p.Conf() + " (left unchanged)");
    ExpectCompleteStart(w);
    w->Ui().trkVolume->setValue(99);
    w->mnuKorClick();
    RunQueuedCalls();
    EXPECT_EQ(p.errors.size(), 1);
    EXPECT_TRUE(QFileInfo(p.Conf()).isSymLink());
    EXPECT_EQ(QFileInfo(p.Conf()).symLinkTarget(), "/proc/self/mem");
}

TEST(MainWindow, UnreadableSettingsFileKeepsItsBytes)
{
    Program p;
    const QByteArray text = "; mine\n[CONF]\nSPEED=2\n[LANG]\nDEFAULT=ENG\n[USER]\nVOLUME=12\n";
    p.WriteConf(text);
    QFile::setPermissions(p.Conf(), QFileDevice::Permissions());
    if (QFile(p.Conf()).open(QIODevice::ReadOnly)) GTEST_SKIP() << "permissions do not bind this user";
    auto w = p.Start();
    RunQueuedCalls();
    ASSERT_EQ(p.errors.size(), 1);
    w->Ui().trkVolume->setValue(99);
    w->mnuKorClick();
    QFile::setPermissions(p.Conf(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(p.ReadConf(), text);
}

// A settings file that would not come back whole from a rewrite (a NUL byte in a
// comment, random bytes) starts the program with what could be read of it, is
// reported once with the other settings problems, and keeps every byte.
TEST(MainWindow, SettingsThatCannotBeWrittenBackAreReadReportedAndKept)
{
    QByteArray random(1024 * 1024, '\0');
    quint32 x = 88172645u;
    for (char& c : random) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    struct Case {
        const char* name;
        QByteArray text;
        const char* unit;
        int volume;
    } cases[] = {
        {"NUL in a comment",
         QByteArray("[CONF]\nSPEED=1\n[USER]\nVOLUME=12\n; my notes ") + '\0' + " more\n[LANG]\nDEFAULT=KOR\n", "mi/h",
         12},
        {"random bytes", random, "km/h", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.WriteConf(c.text);
        auto w = p.Start();
        RunQueuedCalls();
        ASSERT_EQ(p.errors.size(), 1) << p.errors.join("|").toStdString();
        EXPECT_EQ(p.errors.first(), "Unable to read " + p.Conf() + " (left unchanged)");
        ExpectCompleteStart(w);
        EXPECT_EQ(w->Ui().lblSpeedUnit->text(), c.unit);
        EXPECT_EQ(w->Ui().trkVolume->value(), c.volume);
        w->Ui().trkVolume->setValue(99);
        w->mnuEngClick();
        RunQueuedCalls();
        EXPECT_EQ(p.errors.size(), 1);
        EXPECT_TRUE(p.ReadConf() == c.text) << "the settings file changed";
        EXPECT_FALSE(QFileInfo::exists(p.Conf() + ".bak"));
        QFile log(p.Path() + "DebugFile.txt");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("(left unchanged): a NUL byte at offset"));
    }
}

// A path given on the command line that is not there is said in a message box with
// the media dialog's text for a chosen source that cannot be found; the list stays.
TEST(MainWindow, MissingCommandLinePathIsSaid)
{
    Program p;
    p.WriteConf("[LANG]\nDEFAULT=ENG\n");
    auto w = p.Start();
    QStringList messages;
    QObject::connect(w, &TfrmMain::MessageShown, [&](const QString& t, bool) { messages << t; });
    EXPECT_FALSE(OpenCommandLineSource(*w, p.Path() + "no such card"));
    EXPECT_EQ(messages, QStringList{"Selected file does not exists."});
    EXPECT_EQ(w->Ui().lblDirFile->text(), "");
}

TEST(MainWindow, PreviousLogIsDeletedAtCreation)
{
    Program p;
    QDir().mkpath(p.Path() + "env");
    QFile f(p.Path() + "DebugFile.txt");
    f.open(QIODevice::WriteOnly);
    f.write("old run\r\n");
    f.close();
    p.Start();
    EXPECT_FALSE(QFile::exists(p.Path() + "DebugFile.txt"));
}

TEST(MainWindow, MapButtonTogglesTheMapBesideTheVideos)
{
    Program p;
    QDir().mkpath(p.Path() + "env");
    auto w = p.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QRect screen = w->screen()->availableGeometry();
    TfrmMap* map = p.windows->frmMap.get();
    w->Ui().btnMap->click();
    EXPECT_TRUE(map->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    const QRect front(w->Ui().pnlFront->mapToGlobal(QPoint(0, 0)), w->Ui().pnlFront->size());
    EXPECT_FALSE(map->frameGeometry().intersects(front))
        << "map " << map->frameGeometry().x() << "," << map->frameGeometry().y() << " on a " << screen.width() << "x"
        << screen.height() << " screen";
    EXPECT_TRUE(screen.contains(map->geometry()));
    // Nor the rear view or the list: the window made room beside it.
    for (QWidget* region : {w->Ui().pnlRear, w->Ui().Panel9}) {
        const QRect place(region->mapToGlobal(QPoint(0, 0)), region->size());
        EXPECT_FALSE(map->frameGeometry().intersects(place)) << region->objectName().toStdString();
    }
    EXPECT_TRUE(screen.contains(w->frameGeometry()));
    w->Ui().btnMap->click();
    EXPECT_FALSE(map->isVisible());
    w->Ui().btnMap->click();
    EXPECT_TRUE(map->isVisible());
    map->hide();
}
