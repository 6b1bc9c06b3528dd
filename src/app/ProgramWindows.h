#pragma once
// The program's three windows, created in their order, with the drive services
// the media dialog listens to. main() and the window tests share it.
#include <QString>
#include <memory>

namespace vistrak {

class TfrmMain;
class TfrmMap;
class TfrmMediaSelect;
class TLinuxDriveSystem;
class TDriveMonitor;

struct TProgramWindows {
    // exePath: the program folder with a trailing "/" (empty: the executable's).
    explicit TProgramWindows(const QString& exePath = {});
    ~TProgramWindows();

    std::unique_ptr<TLinuxDriveSystem> drives;
    std::unique_ptr<TDriveMonitor> driveEvents;
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TfrmMap> frmMap;
    std::unique_ptr<TfrmMediaSelect> frmMediaSelect;
};

// Opens a path given on the command line as a source: a folder as a folder
// source, a file as a single-file source. False when the path does not exist,
// which is said as for a chosen source that cannot be found.
bool OpenCommandLineSource(TfrmMain& main, const QString& path);

}  // namespace vistrak
