// Wiring of the subsystem controllers into the main window.
#include "CatalogueController.h"
#include "ExportController.h"
#include "ImageButton.h"
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "SettingsFolder.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "uMain.h"

#include <QRadioButton>
#include <QTableView>

#include <QHeaderView>
#include <QTableView>

namespace vistrak {

void TfrmMain::AttachWindows(TfrmMap* map, TfrmMediaSelect* dialog)
{
    frmMap = map;
    frmMediaSelect = dialog;
    dataThread = std::make_unique<MyThreadData>(Catalogue, ProgramFolders(gstrExePath).workFolder.toStdString());
    WireDisplay();
    WireCatalogue();
    WirePlayback();
    WireExport();
}

void TfrmMain::WireDisplay()
{
    TTelemetryWidgets w;
    w.lblKMH = lblKMH;
    w.lblSpeedUnit = lblSpeedUnit;
    w.imgSensor = imgSensor;
    w.shpLine = shpLine;
    w.lblLR = lblLR;
    w.lblFR = lblFR;
    w.lblUD = lblUD;
    TelemetryDisplay = std::make_unique<TTelemetryDisplay>(w, Catalogue, frmMap, TTelemetrySettings{});
    connect(btnMap, &QToolButton::clicked, this, &TfrmMain::btnMapClick);
}

void TfrmMain::WireCatalogue()
{
    TCatalogueWidgets w;
    w.grdFiles = grdFiles;
    w.chkAll = chkAll;
    w.chkNormal = chkNormal;
    w.chkEvent = chkEvent;
    w.chkManual = chkManual;
    w.chkParking = chkParking;
    w.btnOpenFolder = btnOpenFolder;
    w.pnlDriveLetter = pnlDriveLetter;
    w.lblDirFile = lblDirFile;
    CatalogueCtl = std::make_unique<TCatalogueController>(w, Catalogue, Texts, gstrExePath, frmMediaSelect,
                                                          gstrSDDriveLetter, [this] { dataThread->Cancel(); });
    CatalogueCtl->ShowMessage = [this](const QString& t) { ShowMessage(t); };
    // Names are not cut while the list has room: the columns follow their content.
    grdFiles->horizontalHeader()->setStretchLastSection(true);
    if (QAbstractItemModel* model = grdFiles->model()) {
        const auto fit = [this] { FitListColumns(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, fit);
        connect(model, &QAbstractItemModel::modelReset, this, fit);
        connect(model, &QAbstractItemModel::headerDataChanged, this, fit);
    }
}

void TfrmMain::WireExport()
{
    TExportWidgets w;
    w.lblMessage = lblMessage;
    w.lblDirFile = lblDirFile;
    w.btnSaveFront = btnSaveFront;
    w.btnSaveRear = btnSaveRear;
    w.btnImgSaveFront = btnImgSaveFront;
    w.btnImgSaveRear = btnImgSaveRear;
    TExportPlayback playback;
    playback.gstrFrontFile = [this] { return PlayingFrontFile ? PlayingFrontFile() : QString(); };
    playback.CurrentRecordIndex = [this] { return PlayingRecordIndex ? PlayingRecordIndex() : -1; };
    ExportCtl = std::make_unique<TExportController>(w, Texts, Catalogue, gstrExePath, playback, this);
}

} // namespace vistrak
