#include "PlayRun.h"

#include "CatalogueController.h"
#include "FileData.h"
#include "ImageButton.h"
#include "InputGate.h"
#include "RecordingListModel.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "WaveOutDevices.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vistrak {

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

    m_status = new QLabel(WaitText(), m_w.pnlFront);
    m_status->setObjectName("lblPlayRunStatus");
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet("color: #e8ecf2; background: rgba(0,0,0,170); padding: 6px; border-radius: 4px;");
    m_status->adjustSize();
    m_status->hide();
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

    int row = m_list.FocusedRow();
    if (row < 0 || row >= count) row = std::clamp(m_state.gintCurrentRow, 0, count - 1);
    m_state.gstrFrontFile = m_list.Row(row).Dir;
    m_state.gstrRearFile = m_list.Row(row).sRearFile;
    m_state.gstrNextFrontFile = m_state.gintCurrentRow < count - 1 && m_state.gintCurrentRow >= 0
                                    ? m_list.Row(m_state.gintCurrentRow + 1).Dir
                                    : QString();
    TCatalogue& catalogue = *m_shared.catalogue;
    const int index = catalogue.FindFileDataIndex(m_state.gstrFrontFile.toStdString());
    catalogue.gintArrIndex = index;
    m_state.gintVideoStreamCount = m_players.ProbeVideoStreams(m_state.gstrFrontFile);
    m_w.frmMain->setWindowTitle(*m_shared.gstrMainCaption + " - " + QFileInfo(m_state.gstrFrontFile).fileName());

    if (index >= 0) {
        if (!catalogue[index].IsComplete()) {
            m_shared.loader->Start(m_state.gstrFrontFile.toStdString(), index,
                                   m_state.gstrNextFrontFile.toStdString());
            WaitForTelemetry(index);
            // The loader goes on with the next recording by itself; nothing to stop.
        }
        QThread::msleep(50);
        if (!catalogue[index].arrGSENDATA.empty() && m_shared.display) m_shared.display->DrawSensorGraph(index);
    } else {
        QThread::msleep(50);
    }
    prSelectedFilePlay();
}

void TPlayRunController::WaitForTelemetry(int index)
{
    const TFileData& record = (*m_shared.catalogue)[index];
    if (record.IsComplete()) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_status->adjustSize();
    m_status->move((m_w.pnlFront->width() - m_status->width()) / 2, (m_w.pnlFront->height() - m_status->height()) / 2);
    m_status->show();
    m_status->raise();
    WaitPainting([&record] { return record.IsComplete(); }, std::chrono::milliseconds(100));
    m_status->hide();
    QApplication::restoreOverrideCursor();
}

bool TPlayRunController::prSelectedFilePlay()
{
    // Both players are stopped and their files closed before the next open, so the
    // sound device of the last file is free again.
    m_players.StopBoth(true);
    QThread::msleep(100);

    if (m_shared.display) m_shared.display->gintSecs = -1;
    m_w.trkSpeed->setValue(0);  // runs trkSpeedChange when it moves
    m_state.gstrLastFile = m_state.gstrFrontFile;
    m_shared.catalogue->gintArrIndex = m_shared.catalogue->FindFileDataIndex(m_state.gstrFrontFile.toStdString());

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

    if (m_state.gintVideoStreamCount == 2) {
        if (!rear.AVLibLoaded() && !rear.LoadAVLib(libAV)) return false;
        rear.SetDisableAudio(true);  // before the open: it takes effect from the next open
        rear.TryOpen(m_state.gstrFrontFile, m_players.TheHandle(1), false);
        rear.SetSyncType(stExternal);
    } else if (m_state.gstrFrontFile.contains(QLatin1String("A.MP4"))) {
        if (!rear.AVLibLoaded() && !rear.LoadAVLib(libAV)) return false;
        rear.SetDisableAudio(true);
        if (!m_state.gstrRearFile.isEmpty() && QFileInfo(m_state.gstrRearFile).isFile())
            rear.TryOpen(m_state.gstrRearFile, m_players.TheHandle(1), false);
        else
            rear.Stop(false);
    }
    m_w.btnPlay->setImageIndex(4);
    return true;
}

void TPlayRunController::ChooseSoundDevice(const QStringList& waveOut, int preferredId)
{
    *m_shared.stlAudioDeviceList = m_players.playFront.AudioDevices();
    const QString device = ChooseAudioDevice(waveOut, preferredId, *m_shared.stlAudioDeviceList);
    if (!device.isEmpty()) m_players.playFront.SetAudioDevice(device);
}

} // namespace vistrak
