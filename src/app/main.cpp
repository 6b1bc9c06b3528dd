// Program entry: one copy per user, only under its own name, three windows
// created in order, the message loop, exit code 0 on every path (2 only for an
// unknown option, answered before anything starts). A later start
// hands its path to the running copy; the desktop's quit signals close the
// window as its close button does.
#include "CommandLine.h"
#include "InstanceChannel.h"
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "PathBytes.h"
#include "ProgramWindows.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "Version.h"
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

namespace {

const QString kLockName = QStringLiteral("VISTRAKEXE");
constexpr int kHandOverMs = 3000;

QString RunningExecutablePath(const char* argv0)
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return QString::fromLocal8Bit(ec ? argv0 : exe.c_str());
}

// A request of a later start: open its path as the media dialog would, and come to the front.
void TakeRequest(const QString& path)
{
    if (!path.isEmpty()) OpenCommandLineSource(*frmMain, path);
    if (frmMain->isMinimized()) frmMain->showNormal();
    frmMain->show();
    frmMain->raise();
    frmMain->activateWindow();
}

}  // namespace

int main(int argc, char** argv)
{
    // --help, --version and unknown options are answered before anything starts.
    QStringList options;
    for (int i = 1; i < argc; ++i) options << QString::fromLocal8Bit(argv[i]);
    if (const int code = AnswerCommandLine(ParseCommandLine(options)); code >= 0) return code;

    const bool ownName = IsOwnExecutableName(RunningExecutablePath(argv[0]), QStringLiteral("VISTRAK"));
    TSingleInstance instance(kLockName, 200);
    if (!instance.Acquired()) {
        // Another copy runs: it takes the path (if any) and this copy ends without a window.
        if (ownName) SendToRunningCopy(kLockName, argc > 1 ? PathFromBytes(argv[1]) : QString(), kHandOverMs);
        return 0;
    }
    if (!ownName) return 0;

    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrak"));
    QApplication::setApplicationVersion(QStringLiteral(VISTRAK_VERSION));

    TProgramWindows windows;
    frmMain = windows.frmMain.get();
    frmMap = windows.frmMap.get();
    frmMediaSelect = windows.frmMediaSelect.get();

    // The web engine sets its own handlers while it starts (the map window made it
    // start): ours go in after it, and again once its page has loaded.
    TQuitSignals quitSignals;
    QObject::connect(&quitSignals, &TQuitSignals::quitRequested, frmMain, [] { frmMain->close(); });
    QObject::connect(frmMap, &TfrmMap::pageReady, &quitSignals, &TQuitSignals::Install);
    QTimer::singleShot(0, &quitSignals, &TQuitSignals::Install);

    TInstanceServer server;
    QObject::connect(&server, &TInstanceServer::requestReceived, frmMain, &TakeRequest);
    server.Listen(kLockName);

    frmMain->show();
    // "vistrak PATH" opens PATH as the source once the window is up; the path is
    // its bytes, which need not be UTF-8.
    if (argc > 1) {
        const QString path = PathFromBytes(argv[1]);
        QTimer::singleShot(0, frmMain, [path] { OpenCommandLineSource(*frmMain, path); });
    }
    app.exec();
    return 0;
}
