// Program entry: one copy per user, only under its own name, three windows
// created in order, the message loop, exit code 0 on every path.
#include "SingleInstance.h"
#include "uMain.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>

using namespace vistrak;

TfrmMain* frmMain = nullptr;
QWidget* frmMap = nullptr;
QWidget* frmMediaSelect = nullptr;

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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrak"));
    QApplication::setApplicationVersion(QStringLiteral(VISTRAK_VERSION));

    frmMain = new TfrmMain;
    frmMap = new QWidget;
    frmMap->setObjectName("frmMap");
    frmMediaSelect = new QWidget;
    frmMediaSelect->setObjectName("frmMediaSelect");

    frmMain->show();
    app.exec();
    delete frmMediaSelect;
    delete frmMap;
    delete frmMain;
    return 0;
}
