#include "ProgramWindows.h"

#include "CatalogueController.h"
#include "DriveMonitor.h"
#include "DriveProbe.h"
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "PathBytes.h"
#include "ProgramLook.h"
#include "uMain.h"

#include <QApplication>

namespace vistrak {

TProgramWindows::TProgramWindows(const QString& exePath)
{
    // One look for every window, dialog and menu, set before the first is made.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) ApplyProgramLook(*app);
    drives = std::make_unique<TLinuxDriveSystem>();
    driveEvents = std::make_unique<TDriveMonitor>();
    frmMain = std::make_unique<TfrmMain>(exePath);
    frmMap = std::make_unique<TfrmMap>(frmMain->gstrExePath, frmMain->m_texts);
    // A window of its own (not a child of the main window), like the map window.
    frmMediaSelect = std::make_unique<TfrmMediaSelect>(nullptr, frmMain->m_texts, frmMain->gstrExePath,
                                                       frmMain->gstrSDDriveLetter, *drives, driveEvents.get());
    frmMain->AttachWindows(frmMap.get(), frmMediaSelect.get());
}

TProgramWindows::~TProgramWindows()
{
    // The main window's controllers refer to the dialog and the map: they go first.
    frmMain.reset();
    frmMediaSelect.reset();
    frmMap.reset();
}

bool OpenCommandLineSource(TfrmMain& main, const QString& path)
{
    // By the path's bytes: a name need not be UTF-8.
    const QString absolute = AbsolutePathOf(path);
    if (!ExistsAt(absolute)) {
        main.CatalogueController().ReportMissingSource(DisplayName(path));
        return false;
    }
    if (IsFolderAt(absolute)) {
        const QString folder = absolute.endsWith('/') ? absolute : absolute + '/';
        return main.CatalogueController().OpenSource(TSourceKind::Folder, folder);
    }
    return main.CatalogueController().OpenSource(TSourceKind::File, absolute);
}

}  // namespace vistrak
