// Wiring of the subsystem controllers into the main window.
#include "AnchorLayout.h"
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
#include "TripList.h"
#include "ViewNotice.h"
#include "uMain.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <QHeaderView>

namespace vistrak {

void TfrmMain::AttachWindows(TfrmMap* map, TfrmMediaSelect* dialog)
{
    m_map = map;
    m_mediaSelect = dialog;
    m_loader = std::make_unique<MyThreadData>(m_catalogue, ProgramFolders(gstrExePath).workFolder.toStdString());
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
    m_display = std::make_unique<TTelemetryDisplay>(w, m_catalogue, m_map, TTelemetrySettings{});
    connect(btnMap, &QToolButton::clicked, this, &TfrmMain::btnMapClick);
    if (m_map) connect(m_map, &TfrmMap::DockRequested, this, &TfrmMain::DockMap);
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
    m_catalogueCtl = std::make_unique<TCatalogueController>(w, m_catalogue, m_texts, gstrExePath, m_mediaSelect,
                                                            gstrSDDriveLetter, [this] { m_loader->Cancel(); });
    m_catalogueCtl->ShowMessage = [this](const QString& t) { ShowMessage(t); };
    // A card, folder or file dropped onto the window opens as the media dialog would.
    new TSourceDropTarget(this, [this](const TRecentSource& s) { m_catalogueCtl->OpenSource(s.kind, s.path); });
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
    auto* tripList = new TTripList(trips, m_catalogueCtl->Model(), m_catalogue, m_texts, this);
    connect(m_catalogueCtl.get(), &TCatalogueController::ListLanguageApplied, tripList, &TTripList::ApplyTexts);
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
    TNowPlaying& now = *m_playback->now;
    TExportPlayback playback;
    playback.gstrFrontFile = [&now] { return now.FrontFile(); };
    playback.CurrentRecordIndex = [&now] { return now.RecordIndex(); };
    m_exports = std::make_unique<TExportController>(w, m_texts, m_catalogue, gstrExePath, playback, this);

    TEvidencePlayback evidence;
    evidence.frontFile = [&now] { return now.FrontFile(); };
    evidence.rearFile = [&now] { return now.RearFile(); };
    // A set's other channels are those of the playing recording's list row.
    evidence.otherFiles = [this, &now] {
        const TRecordingList& list = *m_playback->list;
        const int index = now.RecordIndex();
        if (index < 0 || index >= list.Count() || list.Row(index).Dir != now.FrontFile()) return TOtherChannelFiles{};
        return list.Row(index).extraChannels;
    };
    evidence.position = [&now] { return now.Position(); };
    evidence.duration = [&now] { return now.Duration(); };
    evidence.speedUnit = [this] { return gintSpeedUnit; };
    evidence.markIn = [&now] { return now.Marks().in; };
    evidence.markOut = [&now] { return now.Marks().out; };
    evidence.setMarkIn = [&now](int64_t t) { now.MarkIn(t); };
    evidence.setMarkOut = [&now](int64_t t) { now.MarkOut(t); };
    // Marks in two recordings of the trip (or in another one than the playing
    // one): the trip's recordings from the in's to the out's.
    evidence.markedRecordings = [this, &now] {
        TMarkedRecordings r;
        const TNowPlaying::TMarkedRange m = now.MarkedRange();
        if (!m.IsSet() || (!m.Across() && m.inFile == now.FrontFile()) || m.inIndex < 0 || m.outIndex < m.inIndex)
            return r;
        for (const TTripFile& f : m_playback->trip->Recordings()) {
            const int i = now.Trip().IndexOfRow(f.row);
            if (i < m.inIndex || i > m.outIndex) continue;
            r.fronts << f.front;
            r.rears << f.rear;
            const TRecordingList& list = *m_playback->list;
            r.others << (f.row >= 0 && f.row < list.Count() && list.Row(f.row).Dir == f.front
                             ? list.Row(f.row).extraChannels
                             : TOtherChannelFiles{});
        }
        // The trip's rows no longer hold the marked files (the list changed): no range.
        if (r.fronts.size() != m.outIndex - m.inIndex + 1 || r.fronts.first() != m.inFile ||
            r.fronts.last() != m.outFile)
            return TMarkedRecordings{};
        r.in = m.in;
        r.out = m.out;
        return r;
    };
    m_evidence = std::make_unique<TEvidenceController>(m_texts, gstrExePath, evidence, this);
    m_evidence->ShowMessage = [this](const QString& t) { ShowMessage(t); };
    // A still taken is said for a moment over the front view, without a box to close.
    auto* shotNotice = new TViewNotice(pnlFront, "lblSnapshotNotice");
    auto* shotNoticeEnd = new QTimer(shotNotice);
    shotNoticeEnd->setSingleShot(true);
    shotNoticeEnd->setInterval(2500);
    connect(shotNoticeEnd, &QTimer::timeout, shotNotice, &QWidget::hide);
    connect(m_evidence.get(), &TEvidenceController::SnapshotSaved, shotNotice,
            [this, shotNotice, shotNoticeEnd](const QStringList& files) {
                QStringList names;
                for (const QString& f : files) names << QFileInfo(f).fileName();
                shotNotice->ShowText(m_texts.Text(240) + "\n" + names.join('\n'));
                shotNoticeEnd->start();
            });
    m_evidence->PlaceButtons(Panel7, QPoint(452, 4));
    // They keep their place beside the time as the timeline widens.
    if (auto* timeline = dynamic_cast<TAnchorLayout*>(Panel7->layout()))
        for (TImageButton* b : {m_evidence->btnMarkIn, m_evidence->btnMarkOut, m_evidence->btnEvidence,
                                m_evidence->btnSnapshot, m_evidence->btnTelemetry})
            timeline->Anchor(b, akTop | akRight);
}

}  // namespace vistrak
