// The main window at its designed size and larger, on a real window.
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "uMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vistrak;

namespace {

struct Program {
    QTemporaryDir dir;
    std::unique_ptr<TProgramWindows> windows;
    ~Program()
    {
        windows.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(dir.path()).removeRecursively(); }, 30000)) << "left behind";
    }
    QString Path() const { return dir.path() + "/"; }
    TfrmMain* Start()
    {
        windows = std::make_unique<TProgramWindows>(Path());
        TfrmMain* w = windows->frmMain.get();
        w->ShowMessageBoxes(false);
        w->show();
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
        if (name.isEmpty() || name.startsWith("qt_") || w->window() != window) continue;
        places[name] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    return places;
}

QString PlaceText(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

// The designed layout, as the window showed it before it could grow: each control's
// name and place, one a line.
TEST(WindowSize, AtTheDesignedSizeEveryControlSitsWhereItWasDesigned)
{
    Program p;
    TfrmMain* w = p.Start();
    ASSERT_EQ(w->size(), QSize(1200, 620));
    const auto places = Places(w);
    const QString fixture = QStringLiteral(VISTRAK_TEST_DATA "/designed-layout.txt");
    if (qEnvironmentVariableIsSet("VISTRAK_WRITE_DESIGNED_LAYOUT")) {
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&f);
        for (const auto& [name, place] : places) out << name << ' ' << PlaceText(place) << '\n';
        GTEST_SKIP() << "written " << fixture.toStdString();
    }
    QFile f(fixture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int compared = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 5) continue;
        const QString name = QString::fromUtf8(parts[0]);
        const QRect designed(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        const auto it = places.find(name);
        ASSERT_NE(it, places.end()) << name.toStdString();
        EXPECT_EQ(PlaceText(it->second), PlaceText(designed)) << name.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 90);
}
