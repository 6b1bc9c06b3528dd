// vistrak-shots: the program's windows and dialogs as pictures, for the docs and
// for looking at every window in each language. It makes the program's own
// windows (TProgramWindows) in a program folder of its own, plays a card and
// grabs the whole screen after each step, so a window manager's frames show too.
//
//   vistrak-shots CARD OUTDIR LANG [PREFIX]
#include "EvidenceController.h"
#include "EvidenceDialog.h"
#include "ImageButton.h"
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "Version.h"
#include "WebEngineEnvironment.h"
#include "uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vistrak;

namespace {

void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString g_out, g_prefix;
QWidget* g_main = nullptr;

void Shot(const QString& name)
{
    Wait(400);
    const QString file = g_out + "/" + g_prefix + name + ".png";
    // The part of the screen the program's windows cover (frames included).
    QScreen* screen = QApplication::primaryScreen();
    QRect area = g_main ? g_main->frameGeometry() : QRect();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) area |= w->frameGeometry();
    area = area.adjusted(-8, -8, 8, 8) & screen->geometry();
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: vistrak-shots CARD OUTDIR LANG [PREFIX]\n");
        return 2;
    }
    PrepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrak"));
    QApplication::setApplicationVersion(QStringLiteral(VISTRAK_VERSION));
    const QString card = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    g_out = QString::fromLocal8Bit(argv[2]);
    const QString lang = QString::fromLocal8Bit(argv[3]);
    g_prefix = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QDir().mkpath(g_out);

    // A program folder of its own: the map page beside it, settings in the language asked.
    QTemporaryDir dir;
    const QString exe = dir.path() + "/";
    const QString bin = QCoreApplication::applicationDirPath() + "/";
    for (const char* f : {"map.html", "gmap_ufo.png"}) QFile::copy(bin + f, exe + f);
    QFile::link(QFileInfo(bin + "leaflet").canonicalFilePath(), exe + "leaflet");
    QDir().mkpath(exe + "env");
    QFile conf(exe + "env/conf.ini");
    conf.open(QIODevice::WriteOnly);
    conf.write("[LANG]\nDEFAULT=" + lang.toUtf8() + "\n[USER]\nVOLUME=64\n");
    conf.close();

    TProgramWindows windows(exe);
    TfrmMain& w = *windows.frmMain;
    g_main = &w;
    w.show();
    Wait(1500);
    OpenCommandLineSource(w, card);
    Wait(4000);
    Shot("main");

    // Maximized, with the list grouped by trip, and back to the designed size.
    w.Ui().btnMaximize->click();
    Wait(1500);
    Shot("maximized");
    w.Ui().chkTrips->setChecked(true);
    Wait(1500);
    Shot("maximized-trips");
    w.Ui().chkTrips->setChecked(false);
    // The map as a panel beside, then under the list.
    w.btnMapClick();
    w.DockMap(TfrmMap::dpBesideList);
    Wait(2500);
    Shot("maximized-map-beside");
    w.DockMap(TfrmMap::dpUnderList);
    Wait(2500);
    Shot("maximized-map-under");
    w.DockMap(TfrmMap::dpOwnWindow);
    w.btnMapClick();
    w.Ui().btnMaximize->click();
    Wait(1000);

    w.Ui().btnMap->click();
    Wait(3000);
    Shot("main-map");
    w.Ui().btnMap->click();

    // The key-help overlay, as the "?" key shows it.
    {
        w.Parts().keyHelp->Toggle();
        Shot("key-help");
        w.Parts().keyHelp->Toggle();
    }

    w.Ui().btnBright->click();
    Shot("picture-panel");
    w.Ui().btnBright->click();

    w.Ui().AdvPopupMenu1->popup(w.Ui().btnLanguage->mapToGlobal(QPoint(0, w.Ui().btnLanguage->height())));
    Shot("language-menu");
    w.Ui().AdvPopupMenu1->hide();

    {
        QMessageBox box(QMessageBox::Information, QString(), w.TextOf(143), QMessageBox::Ok, &w);
        box.show();
        Shot("message");
    }
    {
        QMessageBox box(QMessageBox::Warning, QString(),
                        w.TextOf(162) + "\n\n/card/gone.AVI: No such file or directory", QMessageBox::Ok, &w);
        box.show();
        Shot("message-failure");
    }
    {
        QFileDialog dialog(&w, "Save your clip", QDir::homePath(), "Movie file (*.avi *.mov *.mp4)");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        Shot("save-dialog");
    }
    {
        if (QDialog* evidence = w.Evidence().OpenDialog()) {
            Wait(500);
            Shot("evidence-dialog");
            evidence->close();
        }
    }
    QTimer::singleShot(1200, [&] {
        Shot("media-dialog");
        windows.frmMediaSelect->reject();
    });
    windows.frmMediaSelect->exec();

    w.Ui().btnMaxFront->click();
    Wait(800);
    Shot("full-view");
    {
        // A move of the pointer brings the controls over the picture.
        QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), QPointF(w.Ui().pnlFront->mapToGlobal(QPoint(400, 300))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.Ui().pnlFront, &move);
        Shot("full-view-controls");
    }
    w.Parts().layout->EscapeKey();
    Wait(500);
    w.close();
    return 0;
}
