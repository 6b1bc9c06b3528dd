#include "PlayRun.h"

#include "CatalogueController.h"
#include "DebugLog.h"
#include "FileData.h"
#include "ImageButton.h"
#include "InputGate.h"
#include "RecordingListModel.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TextTables.h"
#include "ViewNotice.h"
#include "WaveOutDevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vistrak {

namespace {

// The record of the recording that plays `front` with `rear`. Rows of one front
// file with different rear files (another camera's interior channel beside its
// rear) are different records; the first record of the front otherwise.
int RecordIndexOf(const TCatalogue& catalogue, const std::string& front, const std::string& rear)
{
    const int first = catalogue.FindFileDataIndex(front);
    if (first < 0 || catalogue[first].sRearFile == rear) return first;
    for (int i = first + 1; i < catalogue.Count(); ++i)
        if (catalogue[i].Dir == front && catalogue[i].sRearFile == rear) return i;
    return first;
}

} // namespace

TPlayRunController::TPlayRunController(const TPlayRunWidgets& widgets, const TPlayRunShared& shared,
                                       TPlaybackState& state, TPlayers& players, TRecordingList& list,
                                       TCatalogueController* catalogueCtl, QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_shared(shared),
      m_state(state),
      m_players(players),
      m_list(list),
      m_catalogueCtl(catalogueCtl)
{
    connect(m_w.tmPlay, &QTimer::timeout, this, &TPlayRunController::tmPlayTimer);
    if (m_catalogueCtl) connect(m_catalogueCtl, &TCatalogueController::SourceOpened, this, &TPlayRunController::PlayFirstRow);
    ConnectDoubleClick();

    m_status = new TViewNotice(m_w.pnlFront, "lblPlayRunStatus");
    m_status->setText(WaitText());
    m_notice[0] = new TViewNotice(m_w.pnlFront, "lblFrontNotice");
    if (m_w.pnlRear) m_notice[1] = new TViewNotice(m_w.pnlRear, "lblRearNotice");

    m_advance.setSingleShot(true);
    m_advance.setInterval(kAdvanceAfterFailureMs);
    connect(&m_advance, &QTimer::timeout, this, &TPlayRunController::AdvanceAfterFailure);
    connect(&m_players.playFront, &TFFPlayer::OnOpenFailed, this, &TPlayRunController::playFrontOpenFailed);
    connect(&m_players.playRear, &TFFPlayer::OnOpenFailed, this, &TPlayRunController::playRearOpenFailed);
}

QLabel* TPlayRunController::StatusLabel() const { return m_status; }

QLabel* TPlayRunController::Notice(int channel) const { return m_notice[channel == 1 ? 1 : 0]; }

void TPlayRunController::HideNotices()
{
    for (TViewNotice* n : m_notice)
        if (n) n->hide();
}

void TPlayRunController::Log(const QString& line) const
{
    if (!m_shared.logFile.isEmpty()) prWriteTextDebug(line.toStdString(), m_shared.logFile.toStdString());
}

void TPlayRunController::ConnectDoubleClick()
{
    if (m_catalogueCtl && !m_dblClick)
        m_dblClick = connect(m_catalogueCtl, &TCatalogueController::PlayRequested, this,
                             &TPlayRunController::grdFilesTVCellDblClick);
}

void TPlayRunController::DisconnectDoubleClick()
{
    if (m_dblClick) disconnect(m_dblClick);
    m_dblClick = {};
}

void TPlayRunController::grdFilesTVCellDblClick(int focusedRow)
{
    m_list.SetEnabled(false);
    m_players.StopBoth(false);
    m_state.gintCurrentRow = focusedRow;
    m_w.tmPlay->start();
}

void TPlayRunController::PlayFirstRow()
{
    m_state.gintCurrentRow = 0;
    m_w.tmPlay->start();
}

void TPlayRunController::tmPlayTimer()
{
    m_w.tmPlay->stop();
    m_advance.stop();
    HideNotices();
    if (m_state.bRunning) {  // armed again while a run works: run once it is over
        m_rerun = true;
        return;
    }
    m_state.bRunning = true;
    DisconnectDoubleClick();
    {
        TInputGate gate;  // no user action reaches the windows until the run is over
        RunSteps();
        gate.Drain();
    }
    m_list.SetEnabled(true);
    ConnectDoubleClick();
    m_state.bRunning = false;
    if (m_rerun) {
        m_rerun = false;
        m_w.tmPlay->start();
    }
}

void TPlayRunController::RunSteps()
{
    if (m_shared.display) m_shared.display->ClearSensorGraph();
    m_state.gintOldAPTS = 0;
    const int count = m_list.Count();
    if (count == 0) return;

    // Every starter of a run makes its row current (and focuses it where a row is
    // focused); without a focused row the current row is still the one that plays,
    // so the end of a recording and "next" go on from it.
    const int row = std::clamp(m_state.gintCurrentRow, 0, count - 1);
    m_state.gintCurrentRow = row;
    if (m_list.FocusedRow() != row) m_list.Focus(row);
    m_state.gstrFrontFile = m_list.Row(row).Dir;
    m_state.gstrRearFile = m_list.Row(row).sRearFile;
    m_state.gstrNextFrontFile = m_state.gintCurrentRow < count - 1 && m_state.gintCurrentRow >= 0
                                    ? m_list.Row(m_state.gintCurrentRow + 1).Dir
                                    : QString();
    TCatalogue& catalogue = *m_shared.catalogue;
    const int index =
        RecordIndexOf(catalogue, m_state.gstrFrontFile.toStdString(), m_state.gstrRearFile.toStdString());
    catalogue.gintArrIndex = index;
    m_state.gintVideoStreamCount = m_players.ProbeVideoStreams(m_state.gstrFrontFile);
    m_w.frmMain->setWindowTitle(*m_shared.gstrMainCaption + " - " + QFileInfo(m_state.gstrFrontFile).fileName());

    bool noTelemetry = false;
    if (index >= 0) {
        if (!catalogue[index].IsComplete()) {
            m_shared.loader->Start(m_state.gstrFrontFile.toStdString(), index,
                                   m_state.gstrNextFrontFile.toStdString());
            noTelemetry = !WaitForTelemetry(index);
            // The loader goes on with the next recording by itself; nothing to stop.
        }
        if (!noTelemetry) {
            const std::string& layout = catalogue[index].sLayout;
            Log("telemetry layout " + QString::fromStdString(layout.empty() ? "none" : layout) + ": " +
                m_state.gstrFrontFile);
        }
        QThread::msleep(50);
        if (!noTelemetry && !catalogue[index].arrGSENDATA.empty() && m_shared.display)
            m_shared.display->DrawSensorGraph(index);
        // The map's coloured track is this recording's (or none without telemetry).
        if (m_shared.display) m_shared.display->ShowTrackOnMap(noTelemetry ? -1 : index);
    } else {
        QThread::msleep(50);
        if (m_shared.display) m_shared.display->ShowTrackOnMap(-1);
    }
    prSelectedFilePlay();
    if (noTelemetry && m_shared.display) {
        Log("no telemetry within the wait: " + m_state.gstrFrontFile);
        const QString text = m_shared.texts ? m_shared.texts->Text(kTagNoTelemetry) : QString();
        m_shared.display->ShowNoTelemetry(text.isEmpty() ? QStringLiteral("No telemetry") : text);
    }
}

bool TPlayRunController::WaitForTelemetry(int index)
{
    const TFileData& record = (*m_shared.catalogue)[index];
    if (record.IsComplete()) return true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_status->ShowText(WaitText());
    QElapsedTimer waited;
    waited.start();
    const int limit = m_waitLimitMs;
    WaitPainting([&] { return record.IsComplete() || waited.elapsed() >= limit; }, std::chrono::milliseconds(100));
    m_status->hide();
    QApplication::restoreOverrideCursor();
    return record.IsComplete();
}

bool TPlayRunController::prSelectedFilePlay()
{
    // Both players are stopped and their files closed before the next open, so the
    // sound device of the last file is free again.
    m_players.StopBoth(true);
    HideNotices();
    QThread::msleep(100);

    if (m_shared.display) m_shared.display->gintSecs = -1;
    // The first recording of a program run plays at 1.0 on the external clock (the
    // move from the designed position runs trkSpeedChange); later recordings keep
    // the speed the user chose.
    if (!m_speedSet) {
        m_w.trkSpeed->setValue(0);
        m_speedSet = true;
    }
    m_state.gstrLastFile = m_state.gstrFrontFile;
    m_shared.catalogue->gintArrIndex = RecordIndexOf(*m_shared.catalogue, m_state.gstrFrontFile.toStdString(),
                                                     m_state.gstrRearFile.toStdString());

    QStringList waveOut;
    ListWaveOutDeviceNames(waveOut);
    const int preferred = PreferredWaveOutDeviceId();
    m_state.gintVideoStreamCount = m_players.ProbeVideoStreams(m_state.gstrFrontFile);

    TFFPlayer& front = m_players.playFront;
    TFFPlayer& rear = m_players.playRear;
    const QString libAV = m_shared.gstrExePath + "LibAV";
    if (!front.AVLibLoaded() && !front.LoadAVLib(libAV)) return false;
    if (!front.InitSDL()) {
        if (!front.InitSDL()) return false;
    } else if (m_shared.stlAudioDeviceList->isEmpty()) {
        ChooseSoundDevice(waveOut, preferred);
    }

    front.SetAudioVolume(m_w.trkVolume->value());
    front.TryOpen(m_state.gstrFrontFile, m_players.TheHandle(0), false);
    front.SetAudioHook(true);
    front.SetMute(false);

    // The rear view shows the file's second video stream (chosen when the front
    // player reports the file open) or the pair's rear file.
    bool rearShown = false;
    if (m_state.gintVideoStreamCount >= 2) {
        if (!rear.AVLibLoaded() && !rear.LoadAVLib(libAV)) return false;
        rear.SetDisableAudio(true);  // before the open: it takes effect from the next open
        rear.TryOpen(m_state.gstrFrontFile, m_players.TheHandle(1), false);
        // The rear's stream from the start, so the rear never decodes the front's.
        const std::vector<int>& video = m_players.ProbedVideoStreams();
        if (video.size() >= 2) rear.SetVideoStreamIndex(video[1]);
        rear.SetSyncType(stExternal);
        rearShown = true;
    } else if (m_state.gstrFrontFile.contains(QLatin1String("A.MP4")) || !m_state.gstrRearFile.isEmpty()) {
        if (!rear.AVLibLoaded() && !rear.LoadAVLib(libAV)) return false;
        rear.SetDisableAudio(true);
        if (!m_state.gstrRearFile.isEmpty() && QFileInfo(m_state.gstrRearFile).isFile()) {
            rear.TryOpen(m_state.gstrRearFile, m_players.TheHandle(1), false);
            rearShown = true;
        } else {
            rear.Stop(false);
        }
    }
    if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(rearShown);
    m_w.btnPlay->setImageIndex(4);
    return true;
}

void TPlayRunController::playFrontOpenFailed(const QString& reason)
{
    Log("cannot play " + m_state.gstrFrontFile + ": " + reason);
    m_players.playRear.Stop(false);
    if (m_shared.resetReadouts) m_shared.resetReadouts();
    m_w.btnPlay->setImageIndex(3);
    if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(false);
    const QString text = m_shared.texts ? m_shared.texts->Text(kTagCannotPlay) : QString();
    m_notice[0]->ShowText(text.isEmpty() ? QStringLiteral("Cannot play this recording") : text);
    if (m_notice[1]) m_notice[1]->hide();
    // A play run goes on with the next row after a moment; the last row stays.
    if (m_state.gintCurrentRow < m_list.Count() - 1) m_advance.start();
}

void TPlayRunController::playRearOpenFailed(const QString& reason)
{
    Log("cannot play the rear channel of " + m_players.playRear.FileName() + ": " + reason);
    if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(false);
    const QString text = m_shared.texts ? m_shared.texts->Text(kTagCannotPlay) : QString();
    if (m_notice[1] && m_players.playFront.PlayState() != psStop)
        m_notice[1]->ShowText(text.isEmpty() ? QStringLiteral("Cannot play this recording") : text);
}

void TPlayRunController::AdvanceAfterFailure()
{
    if (m_state.bRunning || m_w.tmPlay->isActive()) return;  // something else starts already
    if (m_state.gintCurrentRow >= m_list.Count() - 1) return;
    HideNotices();
    ++m_state.gintCurrentRow;
    m_list.Focus(m_state.gintCurrentRow);
    m_w.tmPlay->start();
}

void TPlayRunController::ChooseSoundDevice(const QStringList& waveOut, int preferredId)
{
    *m_shared.stlAudioDeviceList = m_players.playFront.AudioDevices();
    const QString device = ChooseAudioDevice(waveOut, preferredId, *m_shared.stlAudioDeviceList);
    if (!device.isEmpty()) m_players.playFront.SetAudioDevice(device);
}

} // namespace vistrak
