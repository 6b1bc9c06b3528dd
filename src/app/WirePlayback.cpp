// Wiring of the playback controllers (play run, transport, timeline, picture,
// views, sound) into the main window.
#include "CatalogueController.h"
#include "FixAtPosition.h"
#include "GradientPanel.h"
#include "ImageButton.h"
#include "LevelBar.h"
#include "MapWindow.h"
#include "PlaybackParts.h"
#include "SettingsFolder.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TimelineMarks.h"
#include "TripList.h"
#include "uMain.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTableView>

#include <algorithm>

namespace vistrak {

void TPlaybackPartsDeleter::operator()(TPlaybackParts* parts) const { delete parts; }

void TfrmMain::WirePlayback()
{
    m_playback.reset(new TPlaybackParts);
    TPlaybackParts& p = *m_playback;
    p.players = std::make_unique<TPlayers>(pnlFront, pnlRear, pnlChannels);
    p.now = std::make_unique<TNowPlaying>(*p.players);
    p.loaderReports = std::make_unique<TLoaderReports>(*m_loader);
    // The trip table's distances fill in as the loader reads recordings.
    if (auto* tripList = findChild<TTripList*>())
        connect(p.loaderReports.get(), &TLoaderReports::RecordRead, tripList, &TTripList::RefreshDistances);
    p.list = std::make_unique<TRecordingList>(grdFiles, m_catalogueCtl->Model());

    TPlayRunWidgets run;
    run.frmMain = this;
    run.trkSpeed = trkSpeed;
    run.trkVolume = trkVolume;
    run.pnlFront = pnlFront;
    run.pnlRear = pnlRear;
    run.pnlButtonRear = pnlButtonRear;
    TPlayRunShared shared;
    shared.catalogue = &m_catalogue;
    shared.loader = m_loader.get();
    shared.loaderReports = p.loaderReports.get();
    shared.display = m_display.get();
    shared.gstrMainCaption = &gstrMainCaption;
    shared.gstrExePath = gstrExePath;
    shared.logFile = ProgramFolders(gstrExePath).logFile;
    shared.texts = &m_texts;
    p.playRun = std::make_unique<TPlayRunController>(run, shared, *p.now, *p.players, *p.list, m_catalogueCtl.get());

    TTransportWidgets tr;
    tr.btnPlay = btnPlay;
    tr.btnStop = btnStop;
    tr.btnNextFrame = btnNextFrame;
    tr.btnPlayBackward = btnPlayBackward;
    tr.trkSpeed = trkSpeed;
    tr.lblSpeedRate = lblSpeedRate;
    tr.trkBar = trkBar;
    tr.lblDirFile = lblDirFile;
    p.transport = std::make_unique<TTransportController>(tr, *p.now, *p.list, m_display.get());

    TTimelineWidgets tl;
    tl.trkBar = trkBar;
    tl.stxTimeStamp = stxTimeStamp;
    p.timeline = std::make_unique<TTimelineController>(tl, *p.now, *p.players, *p.list, m_display.get());
    new TTimelineMarks(trkBar, *p.now);
    p.dragPreview = std::make_unique<TDragPreview>(TDragPreviewWidgets{trkBar, pnlFront, pnlRear}, *p.now, *p.players);

    TPictureWidgets pic;
    pic.trkBright = trkBright;
    pic.trkSat = trkSat;
    pic.trkHue = trkHue;
    pic.btnReset = btnReset;
    pic.btnBright = btnBright;
    pic.pnlBright = pnlBright;
    pic.btnFlipFrontHorrizon = btnFlipFrontHorrizon;
    pic.btnFlipRearHorrizon = btnFlipRearHorrizon;
    pic.btnFlipVerticalFront = btnFlipVerticalFront;
    pic.btnFlipVerticalRear = btnFlipVerticalRear;
    pic.btnZoomFront = btnZoomFront;
    pic.btnZoomRear = btnZoomRear;
    pic.pnlFront = pnlFront;
    pic.pnlRear = pnlRear;
    pic.pnlExtra = pnlChannels;
    pic.largeChannel = [&p] { return p.layout ? p.layout->LargeChannel() : 0; };
    p.picture = std::make_unique<TPictureController>(pic, *p.players);
    connect(p.picture.get(), &TPictureController::PointerJump, this,
            [](QPoint by) { QCursor::setPos(QCursor::pos() + by); });

    TViewLayoutWidgets lay;
    lay.frmMain = this;
    lay.pnlTaskBar = pnlTaskBar;
    lay.pnlTop = pnlTop;
    lay.pnlFront = pnlFront;
    lay.pnlRear = pnlRear;
    lay.pnlBox = pnlBox;
    lay.pnlControl = pnlControl;
    lay.Panel9 = Panel9;
    lay.btnMaxFront = btnMaxFront;
    lay.btnMaxRear = btnMaxRear;
    lay.btnSwitch = btnSwitch;
    lay.pnlButtonFront = pnlButtonFront;
    lay.pnlButtonRear = pnlButtonRear;
    lay.lblFullViewHint = lblFullViewHint;
    lay.windowLayout = layClient;
    lay.btnExitFullView = btnExitFullView;
    lay.extraViews = pnlChannels;
    p.layout = std::make_unique<TViewLayoutController>(lay, *p.players);
    // The views follow the channels of the recording that plays.
    connect(p.now.get(), &TNowPlaying::RecordingChanged, p.layout.get(),
            [&p] { p.layout->ShowChannels(!p.now->RearFile().isEmpty(), p.now->ExtraFiles()); });

    p.sound = std::make_unique<TSoundController>(TSoundWidgets{btnSound, trkVolume, prbLeft, prbRight}, *p.players);

    p.keyHelp = new TKeyHelpOverlay(this, m_texts);
    TNavigationParts nav;
    nav.transport = p.transport.get();
    nav.timeline = p.timeline.get();
    nav.sound = p.sound.get();
    nav.trkSpeed = trkSpeed;
    nav.trkBar = trkBar;
    nav.help = p.keyHelp;
    p.navigation = std::make_unique<TNavigationController>(nav, *p.now);
    TTripWidgets trip;
    trip.frmMain = this;
    trip.tripBar = tripBar;
    trip.trkBar = trkBar;
    trip.btnPrevEvent = btnPrevEvent;
    trip.btnNextEvent = btnNextEvent;
    TTripShared tripShared;
    tripShared.catalogue = &m_catalogue;
    tripShared.loader = m_loader.get();
    tripShared.loaderReports = p.loaderReports.get();
    tripShared.display = m_display.get();
    tripShared.gstrMainCaption = &gstrMainCaption;
    tripShared.texts = &m_texts;
    p.trip = std::make_unique<TTripController>(trip, tripShared, *p.now, *p.players, *p.list);
    connect(p.navigation.get(), &TNavigationController::PreviousEventAsked, p.trip.get(),
            [&p] { p.trip->PreviousEvent(); });
    connect(p.navigation.get(), &TNavigationController::NextEventAsked, p.trip.get(), [&p] { p.trip->NextEvent(); });

    // Stop, a new source and a filter change leave nothing of the last recording shown.
    connect(p.transport.get(), &TTransportController::ReadoutsReset, this, [&p, this] {
        p.playRun->CancelPendingAdvance();
        p.playRun->HideNotices();
        p.trip->Reset();
        p.timeline->ResetReadouts();
        if (m_display) m_display->ResetReadouts();
        setWindowTitle(gstrMainCaption);
    });

    // The catalogue's requests.
    connect(m_catalogueCtl.get(), &TCatalogueController::PausePlayersRequested, p.transport.get(),
            &TTransportController::NewSource);
    connect(m_catalogueCtl.get(), &TCatalogueController::StopPlaybackRequested, p.transport.get(),
            &TTransportController::btnStopClick);

    // A click on the map's track: both channels go to the middle of that fix's
    // second of the playing recording (the readouts show fix k from k + 0.5 s on),
    // and the readouts show that fix at once.
    if (m_map)
        connect(m_map, &TfrmMap::TrackPointClicked, p.navigation.get(), [&p, this](int second) {
            // The map of a trip numbers its points by the second of the trip: the
            // click plays whichever recording of the trip holds that moment.
            if (p.trip && p.trip->MapShowsTrip()) {
                p.trip->SeekTrip(int64_t(second) * 1000 + 500);
                return;
            }
            if (!p.now->HasRecording()) return;
            // The readouts follow the seek at once (the timeline observes it).
            p.now->Seek(std::clamp<int64_t>(FixStartUs(second), 0, p.now->Duration()));
        });
    // The volume already set at first show reaches the player.
    p.sound->ApplyVolume(trkVolume->value());
}

}  // namespace vistrak
