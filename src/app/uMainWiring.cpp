// Wiring of the subsystem controllers into the main window.
#include "CatalogueController.h"
#include "EvidenceController.h"
#include "ExportController.h"
#include "ImageButton.h"
#include "MapWindow.h"
#include "MediaSelectDialog.h"
#include "PlaybackParts.h"
#include "SettingsFolder.h"
#include "SourceDrop.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TimelineMarks.h"
#include "TripList.h"
#include "uMain.h"

#include <QCheckBox>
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
    // A card, folder or file dropped onto the window opens as the media dialog would.
    new TSourceDropTarget(this, [this](const TRecentSource& s) { CatalogueCtl->OpenSource(s.kind, s.path); });
    // Names are not cut while the list has room: the columns follow their content.
    grdFiles->horizontalHeader()->setStretchLastSection(true);
    if (QAbstractItemModel* model = grdFiles->model()) {
        const auto fit = [this] { FitListColumns(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, fit);
        connect(model, &QAbstractItemModel::modelReset, this, fit);
        connect(model, &QAbstractItemModel::headerDataChanged, this, fit);
    }
    // The list grouped by trip follows the list's rows and its language.
    TTripListWidgets trips;
    trips.chkTrips = chkTrips;
    trips.grdTrips = grdTrips;
    trips.grdFiles = grdFiles;
    auto* tripList = new TTripList(trips, CatalogueCtl->Model(), Catalogue, Texts, this);
    connect(CatalogueCtl.get(), &TCatalogueController::ListLanguageApplied, tripList, &TTripList::ApplyTexts);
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
    // The export layer reads what plays from its owner.
    const TNowPlaying& now = *Playback->now;
    TExportPlayback playback;
    playback.gstrFrontFile = [&now] { return now.FrontFile(); };
    playback.CurrentRecordIndex = [&now] { return now.RecordIndex(); };
    ExportCtl = std::make_unique<TExportController>(w, Texts, Catalogue, gstrExePath, playback, this);

    Marks = new TTimelineMarks(trkBar);
    Marks->Follow([&now] { return now.FrontFile(); }, [&now] { return now.Duration(); });
    // The marks go with the recording they were set in.
    for (auto signal : {&TNowPlaying::Opened, &TNowPlaying::FollowedOn})
        connect(&now, signal, Marks, &TTimelineMarks::Sync);
    connect(&now, &TNowPlaying::RecordingChanged, Marks, &TTimelineMarks::Sync);
    TEvidencePlayback evidence;
    evidence.frontFile = [&now] { return now.FrontFile(); };
    evidence.rearFile = [&now] { return now.RearFile(); };
    evidence.position = [&now] { return now.Position(); };
    evidence.duration = [&now] { return now.Duration(); };
    evidence.speedUnit = [this] { return gintSpeedUnit; };
    evidence.markIn = [this] { return Marks->In(); };
    evidence.markOut = [this] { return Marks->Out(); };
    evidence.setMarkIn = [this](int64_t t) { Marks->MarkIn(t); };
    evidence.setMarkOut = [this](int64_t t) { Marks->MarkOut(t); };
    EvidenceCtl = std::make_unique<TEvidenceController>(Texts, gstrExePath, evidence, this);
    EvidenceCtl->ShowMessage = [this](const QString& t) { ShowMessage(t); };
    EvidenceCtl->PlaceButtons(Panel7, QPoint(452, 4));
}

} // namespace vistrak
