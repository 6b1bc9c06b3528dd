// Program entry: one copy per user, only under its own name, three windows
// created in order, the message loop, exit code 0 on every path.
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "ProgramWindows.h"
#include "SingleInstance.h"
#include "WebEngineEnvironment.h"
#include "uMain.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

using namespace vistrak;

// The three windows, reachable by their names.
TfrmMain* frmMain = nullptr;
TfrmMap* frmMap = nullptr;
TfrmMediaSelect* frmMediaSelect = nullptr;

static QString RunningExecutablePath(const char* argv0)
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return QString::fromLocal8Bit(ec ? argv0 : exe.c_str());
}

int main(int argc, char** argv)
{
    TSingleInstance instance(QStringLiteral("VISTRAKEXE"), 200);
    if (!instance.Acquired()) return 0;  // another copy runs: end silently
    if (!IsOwnExecutableName(RunningExecutablePath(argv[0]), QStringLiteral("VISTRAK"))) return 0;

    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrak"));
    QApplication::setApplicationVersion(QStringLiteral(VISTRAK_VERSION));

    TProgramWindows windows;
    frmMain = windows.frmMain.get();
    frmMap = windows.frmMap.get();
    frmMediaSelect = windows.frmMediaSelect.get();

    frmMain->show();
    // "vistrak PATH" opens PATH as the source once the window is up.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString path = args.at(1);
        QTimer::singleShot(0, frmMain, [path] { OpenCommandLineSource(*frmMain, path); });
    }
    app.exec();
    return 0;
}
