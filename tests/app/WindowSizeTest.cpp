// The main window at its designed size and larger, on a real window.
#include "ImageButton.h"
#include "NowPlaying.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "TelemetryDisplay.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vistrak;

namespace {

// One run of the program's windows, in this process, over a temporary folder. The folder outlives
// the windows: a test may reset them and call Start again, and the new ones find the settings the
// earlier ones stored.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<TProgramWindows> windows;
    // The windows go first, so that nothing they hold still writes into the folder while it is
    // removed. A removal that fails is tried again for up to 30 seconds, and after that counts as
    // a test failure.
    ~Program()
    {
        windows.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(dir.path()).removeRecursively(); }, 30000)) << "left behind";
    }
    QString Path() const { return dir.path() + "/"; }
    TfrmMain* Start()
    {
        // The new windows are built before the assignment drops the old ones. A test that starts
        // again therefore resets windows itself first, or two sets would use the same folder for a
        // moment.
        windows = std::make_unique<TProgramWindows>(Path());
        TfrmMain* w = windows->frmMain.get();
        w->ShowMessageBoxes(false);
        w->show();
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function
        // returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
};

// Every named control of the window with its place in the window's coordinates.
std::map<QString, QRect> Places(QWidget* window)
{
    std::map<QString, QRect> places;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Leaves out controls without a name, the inner widgets Qt names itself, such as
        // qt_scrollarea_viewport, and the children of dialogs, which findChildren also reaches but
        // which belong to another top-level window.
        if (name.isEmpty() || name.startsWith("qt_") || w->window() != window) continue;
        // Measured from the window whatever the nesting, so a control that keeps its place in a
        // panel that moved still shows as moved. Two controls of one name would leave only the
        // later one here.
        places[name] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    return places;
}

std::string PlaceText(const QRect& r)
{
    // Text, so that a failed comparison prints readable numbers: a place at 10, 5 of size 700 by
    // 393 gives "10 5 700 393", the order the fixture has too.
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QString Fixture() { return QStringLiteral(VISTRAK_TEST_DATA "/designed-layout.txt"); }

// Every control listed in the fixture sits at its designed place.
void ExpectDesignedLayout(QWidget* w)
{
    const auto places = Places(w);
    QFile f(Fixture());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int compared = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Passes over whatever is not a name and four numbers, such as the empty piece after the
        // last line break.
        if (parts.size() != 5) continue;
        const QString name = QString::fromUtf8(parts[0]);
        const QRect designed(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        const auto it = places.find(name);
        // Ends this helper only; the calling test goes on after it.
        ASSERT_NE(it, places.end()) << name.toStdString();
        EXPECT_EQ(PlaceText(it->second), PlaceText(designed)) << name.toStdString();
        ++compared;
    }
    // Without this count an empty or unreadable list would pass, as the loop would have compared
    // nothing.
    EXPECT_GT(compared, 90);
}

// Resizes the window (no window manager here: the program's own request is the
// size it gets) and waits until its layout has followed.
bool ResizeTo(QWidget* w, QSize size)
{
    w->resize(size);
    // The inner "client" widget is 10 pixels smaller each way, 1840 by 1030 in a window of 1850 by
    // 1040. Waiting for it as well keeps a test from measuring panels still laid out for the
    // previous size.
    return QTest::qWaitFor(
        [&] { return w->size() == size && w->findChild<QWidget*>("client")->size() == size - QSize(10, 10); });
}

double Aspect(const QWidget* w) { return double(w->width()) / w->height(); }

}  // namespace

// The designed layout, as the window showed it before it could grow: each control's
// name and place, one a line.
TEST(WindowSize, AtTheDesignedSizeEveryControlSitsWhereItWasDesigned)
{
    Program p;
    TfrmMain* w = p.Start();
    ASSERT_EQ(w->size(), QSize(1200, 620));
    // With this variable set the test records the present layout as the new fixture instead of
    // checking it. It then ends as skipped, so such a run cannot be taken for a passed comparison.
    if (qEnvironmentVariableIsSet("VISTRAK_WRITE_DESIGNED_LAYOUT")) {
        QFile f(Fixture());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&f);
        for (const auto& [name, place] : Places(w))
            out << name << ' ' << QString::fromStdString(PlaceText(place)) << '\n';
        GTEST_SKIP() << "written " << Fixture().toStdString();
    }
    ExpectDesignedLayout(w);
}

TEST(WindowSize, LargerTheViewsGrowInTheirAspectAndTheDesignedSizeComesBack)
{
    Program p;
    TfrmMain* w = p.Start();
    const TMainUi& ui = w->Ui();
    EXPECT_EQ(w->minimumSize(), QSize(1200, 620)) << "the designed size is the least";
    // Taken before any resizing; the checks in the loop measure growth against these.
    const QSize front = ui.pnlFront->size(), rear = ui.pnlRear->size();
    const int listHeight = ui.grdFiles->height(), graphWidth = ui.imgSensor->width(), bar = ui.trkBar->width();
    // The sizes differ in which side has room to spare: 1850 by 700 adds 650 pixels of width but
    // only 80 of height. The window goes straight from one to the next, so shrinking is covered
    // too.
    for (const QSize size : {QSize(1850, 1040), QSize(1600, 1040), QSize(1850, 700)}) {
        ASSERT_TRUE(ResizeTo(w, size)) << size.width() << "x" << size.height();
        const QSize grown = ui.pnlFront->size();
        // The tolerance leaves room for rounding to whole pixels.
        EXPECT_NEAR(Aspect(ui.pnlFront), double(front.width()) / front.height(), 0.01) << size.width();
        EXPECT_NEAR(Aspect(ui.pnlRear), double(rear.width()) / rear.height(), 0.01) << size.width();
        EXPECT_GT(grown.width(), front.width());
        // The regions stay inside the window and do not overlap.
        const QRect client = ui.pnlFront->parentWidget()->rect();
        // geometry() is relative to the parent, so this and the overlap checks below rest on the
        // regions sharing one parent.
        for (QWidget* region : {ui.pnlFront, ui.pnlControl, ui.Panel9})
            EXPECT_TRUE(client.contains(region->geometry())) << region->objectName().toStdString();
        EXPECT_FALSE(ui.pnlFront->geometry().intersects(ui.pnlRear->geometry()));
        EXPECT_FALSE(ui.pnlRear->geometry().intersects(ui.Panel9->geometry()));
        EXPECT_FALSE(ui.pnlFront->geometry().intersects(ui.pnlControl->geometry()));
        EXPECT_GE(ui.grdFiles->height(), listHeight);
        EXPECT_GT(ui.imgSensor->width(), graphWidth) << "the graph widens";
        EXPECT_EQ(w->Display().Graph().Size(), ui.imgSensor->size()) << "and is drawn at its size";
        EXPECT_GT(ui.trkBar->width(), bar) << "the timeline widens";
        // The buttons of each view stay over its right edge; the bars keep their height.
        EXPECT_EQ(ui.pnlButtonFront->geometry().right(), ui.pnlFront->geometry().right());
        // The button keeps its distance from the right edge: x is 1164 at the designed width and
        // 1814 at 1850.
        EXPECT_EQ(ui.btnClose->mapTo(w, QPoint(0, 0)).x(), w->width() - 36);
        EXPECT_EQ(ui.pnlTaskBar->height(), 30);
    }
    ASSERT_TRUE(ResizeTo(w, QSize(1850, 1040)));
    const QSize big = ui.pnlFront->size();
    // An area, not a width: 1.8 times the area means each side about 1.34 times as long.
    EXPECT_GE(double(big.width()) * big.height(), 1.8 * front.width() * front.height());
    EXPECT_GT(ui.grdFiles->height(), listHeight + 3 * 22) << "the list gains rows";

    // The whole layout is compared again, so an offset left over from growing would show in some
    // control.
    ASSERT_TRUE(ResizeTo(w, QSize(1200, 620)));
    ExpectDesignedLayout(w);
}

TEST(WindowSize, MaximizedAndBackAndTheNextStartKeepsThePlace)
{
    Program p;
    TfrmMain* w = p.Start();
    const QRect room = w->screen()->availableGeometry();
    const QRect normal(100, 80, 1400, 800);
    w->setGeometry(normal);
    // The place must have taken effect before the button is pressed, as it is the one to come back
    // to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->geometry() == normal; }));

    // Written out, because the window is already larger than designed here and its front view no
    // longer has this size.
    const QSize designedFront(700, 393);
    w->Ui().btnMaximize->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == room; }));
    EXPECT_EQ(w->Ui().btnMaximize->imageIndex(), 24) << "the button offers the way back";
    const QSize front = w->Ui().pnlFront->size();
    EXPECT_GE(double(front.width()) * front.height(), 1.8 * designedFront.width() * designedFront.height());
    w->Ui().btnMaximize->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == normal; }));
    // A double click on the title bar does the same.
    QTest::mouseDClick(w->Ui().pnlTaskBar, Qt::LeftButton, {}, QPoint(600, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == room; }));

    // Closed maximized: the next start is maximized, and its way back is the normal place.
    w->close();
    // From here until Start returns, w points to a window that is gone.
    p.windows.reset();
    w = p.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == room; }));
    // Shows that the normal place was stored beside the maximized state and not overwritten by the
    // full-screen geometry.
    w->Ui().btnMaximize->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == normal; }));
    // The second round closes in the normal state, so the stored maximized flag has to be cleared
    // again.
    w->close();
    p.windows.reset();
    w = p.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == normal; }));
    EXPECT_EQ(w->Ui().btnMaximize->imageIndex(), 23);
}

TEST(WindowSize, APlaceOffEveryScreenOrTooSmallIsNotTaken)
{
    Program p;
    // Opening a file for writing does not create its folder, and the program has not run here yet.
    QDir().mkpath(p.Path() + "env");
    QFile conf(p.Path() + "env/conf.ini");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[WINDOW]\nLEFT=-5000\nTOP=-5000\nWIDTH=1300\nHEIGHT=700\nMAXIMIZED=0\n");
    conf.close();
    TfrmMain* w = p.Start();
    // The stored 1300 by 700 would be a valid size, yet the designed one is expected: a place off
    // the screen is dropped together with its size.
    EXPECT_EQ(w->size(), QSize(1200, 620));
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->geometry()));
    w->close();
    p.windows.reset();

    // Written only after the first windows are gone, so that the place they store does not replace
    // this one.
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("[WINDOW]\nLEFT=10\nTOP=10\nWIDTH=300\nHEIGHT=200\nMAXIMIZED=0\n");
    conf.close();
    w = p.Start();
    // Here the position is good and is kept; only the size is raised to the least allowed.
    EXPECT_EQ(w->pos(), QPoint(10, 10));
    EXPECT_EQ(w->size(), QSize(1200, 620)) << "never below the designed size";
}

TEST(WindowSize, TheSpeedControlShowsTheRateItsKeysStep)
{
    Program p;
    TfrmMain* w = p.Start();
    const TMainUi& ui = w->Ui();
    EXPECT_EQ(ui.lblSpeedRate->text(), QString::fromUtf8("1.0×"));
    ui.trkSpeed->setValue(0);  // as the first recording sets it
    // From 1.0 the rate moves in thirds, shown to one decimal, up to 2.0 and down to 0.3, and then
    // to 0.1 instead of zero. The press repeated at each end shows that the rate stays at its
    // limit. Each step starts from the one before, so the order matters.
    const struct {
        Qt::Key key;
        const char* shown;
    } steps[] = {{Qt::Key_Plus, "1.3×"},  {Qt::Key_Plus, "1.7×"},  {Qt::Key_Plus, "2.0×"},  {Qt::Key_Plus, "2.0×"},
                 {Qt::Key_Minus, "1.7×"}, {Qt::Key_Minus, "1.3×"}, {Qt::Key_Minus, "1.0×"}, {Qt::Key_Minus, "0.7×"},
                 {Qt::Key_Minus, "0.3×"}, {Qt::Key_Minus, "0.1×"}, {Qt::Key_Minus, "0.1×"}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, step.key);
        EXPECT_EQ(ui.lblSpeedRate->text(), QString::fromUtf8(step.shown)) << step.shown;
        // Cutting off the × sign leaves the number. The playback rate must equal the rounded
        // figure shown, 1.3 and not 1.333.
        EXPECT_DOUBLE_EQ(w->Parts().now->Rate(), ui.lblSpeedRate->text().chopped(1).toDouble());
    }
    for (const char* lang : {"ENG", "KOR", "JAP"}) {
        w->SetLanguage(lang);
        // The tooltip has to name both keys in each language, the slower one with the true minus
        // sign U+2212 and not a hyphen.
        EXPECT_TRUE(ui.trkSpeed->toolTip().contains(QString::fromUtf8("\u2212")) &&
                    ui.trkSpeed->toolTip().contains('+'))
            << lang << " " << ui.trkSpeed->toolTip().toStdString();
    }
}
