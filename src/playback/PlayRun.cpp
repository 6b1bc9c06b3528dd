#include "PlayRun.h"

#include "CatalogueController.h"
#include "DebugLog.h"
#include "FileData.h"
#include "LoaderReports.h"
#include "PathBytes.h"
#include "RecordingListModel.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TextTables.h"
#include "ViewNotice.h"
#include "WaveOutDevices.h"

#include <QFileInfo>
#include <QLabel>
#include <QSlider>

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

QString UpperExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : "." + suffix.toUpper();
}

}  // namespace

TPlayRunController::TPlayRunController(const TPlayRunWidgets& widgets, TPlayRunShared shared, TNowPlaying& now,
                                       TPlayers& players, TRecordingList& list, TCatalogueController* catalogueCtl,
                                       QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_shared(std::move(shared)),
      m_now(now),
      m_players(players),
      m_list(list),
      m_catalogueCtl(catalogueCtl)
{
    connect(&m_now, &TNowPlaying::PlayRequested, this, &TPlayRunController::tmPlayTimer);
    if (m_catalogueCtl) {
        connect(m_catalogueCtl, &TCatalogueController::SourceOpened, this, &TPlayRunController::PlayFirstRow);
        connect(m_catalogueCtl, &TCatalogueController::PlayRequested, this,
                &TPlayRunController::grdFilesTVCellDblClick);
    }
    m_notice[0] = new TViewNotice(m_w.pnlFront, "lblFrontNotice");
    if (m_w.pnlRear) m_notice[1] = new TViewNotice(m_w.pnlRear, "lblRearNotice");

    m_advance.setSingleShot(true);
    m_advance.setInterval(kAdvanceAfterFailureMs);
    connect(&m_advance, &QTimer::timeout, this, &TPlayRunController::AdvanceAfterFailure);
    m_telemetryWait.setSingleShot(true);
    m_telemetryWait.setInterval(kTelemetryWaitLimitMs);
    connect(&m_telemetryWait, &QTimer::timeout, this, &TPlayRunController::TelemetryWaitOver);
    if (m_shared.loaderReports)
        connect(m_shared.loaderReports, &TLoaderReports::RecordRead, this, &TPlayRunController::RecordRead);
    // The stream choice comes first: the owner then reports the open to everyone.
    connect(&m_players.playFront, &TFFPlayer::OnFileOpen, this,
            [this](qint64 duration, int, int, int, int) { playFrontFileOpen(duration); });
    connect(&m_players.playFront, &TFFPlayer::OnOpenFailed, this, &TPlayRunController::playFrontOpenFailed);
    connect(&m_players.playRear, &TFFPlayer::OnOpenFailed, this, &TPlayRunController::playRearOpenFailed);
    for (int c = 0; c < TPlayers::kChannels; ++c)
        connect(&m_players.ThePlayer(c), &TFFPlayer::OnClosed, this, &TPlayRunController::OpenWhenClosed);
    for (int slot = 0; slot < kExtraSlots; ++slot)
        connect(&m_players.playExtra[slot], &TFFPlayer::OnOpenFailed, this, [this, slot](const QString& reason) {
            Log("cannot play channel " + QString::number(slot + 3) + " of " + m_now.FrontFile() + ": " + reason);
        });
}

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

void TPlayRunController::grdFilesTVCellDblClick(int focusedRow)
{
    m_now.Stop(false);
    m_now.RequestPlay(focusedRow);
}

void TPlayRunController::PlayFirstRow() { m_now.RequestPlay(0); }

void TPlayRunController::tmPlayTimer(int requestedRow)
{
    m_advance.stop();
    m_telemetryWait.stop();
    m_awaitedRecord = -1;
    HideNotices();
    if (m_shared.display) m_shared.display->ClearSensorGraph();
    const int count = m_list.Count();
    if (count == 0) return;

    // The row that plays is focused, so "next" and the end of a recording go on
    // from it.
    const int row = std::clamp(requestedRow, 0, count - 1);
    if (m_list.FocusedRow() != row) m_list.Focus(row);
    TRecordingFiles files;
    files.row = row;
    files.front = m_list.Row(row).Dir;
    files.rear = m_list.Row(row).sRearFile;
    files.next = row < count - 1 ? m_list.Row(row + 1).Dir : QString();
    if (m_players.HasExtraViews()) files.extra = ExtraFilesOf(m_list.Row(row));
    TCatalogue& catalogue = *m_shared.catalogue;
    files.recordIndex = RecordIndexOf(catalogue, PathToBytes(files.front), PathToBytes(files.rear));
    m_now.BeginOpen(files);
    m_w.frmMain->setWindowTitle(*m_shared.gstrMainCaption + " - " + DisplayName(QFileInfo(files.front).fileName()));

    // The readouts belong to this recording from now on: nothing of the last one
    // stays while its telemetry is read.
    TTelemetryDisplay* display = m_shared.display;
    if (display) {
        display->SetRecord(files.recordIndex);
        display->ResetReadouts();
    }
    const int index = files.recordIndex;
    if (index >= 0 && !catalogue[index].IsComplete()) {
        // The recording opens at once; its telemetry shows when the loader reports it.
        m_awaitedRecord = index;
        m_shared.loader->Start(PathToBytes(files.front), index, PathToBytes(files.next));
        m_telemetryWait.start();
        if (display) display->ShowTrackOnMap(-1);
    } else {
        ShowTelemetry(index);
    }
    prSelectedFilePlay();
}

void TPlayRunController::ShowTelemetry(int index)
{
    TTelemetryDisplay* display = m_shared.display;
    if (index >= 0) {
        const std::string& layout = (*m_shared.catalogue)[index].sLayout;
        Log("telemetry layout " + QString::fromStdString(layout.empty() ? "none" : layout) + ": " +
            QString::fromStdString((*m_shared.catalogue)[index].Dir));
    }
    if (!display) return;
    if (index >= 0 && !(*m_shared.catalogue)[index].arrGSENDATA.empty()) display->DrawSensorGraph(index);
    // The map's coloured track is this recording's (or none without telemetry).
    display->ShowTrackOnMap(index);
    // The readouts of the moment that shows now.
    if (m_now.HasRecording()) display->ShowTelemetryNow(m_now.Position());
    emit TelemetryShown(index);
}

void TPlayRunController::RecordRead(int index)
{
    if (index != m_awaitedRecord || index != m_now.RecordIndex()) return;
    m_awaitedRecord = -1;
    m_telemetryWait.stop();
    if (m_shared.display) m_shared.display->ClearSensorGraph();  // also takes "No telemetry" away
    ShowTelemetry(index);
}

void TPlayRunController::TelemetryWaitOver()
{
    if (m_awaitedRecord < 0 || !m_shared.display) return;
    Log("no telemetry within the wait: " + m_now.FrontFile());
    const QString text = m_shared.texts ? m_shared.texts->Text(kTagNoTelemetry) : QString();
    m_shared.display->ShowNoTelemetry(text.isEmpty() ? QStringLiteral("No telemetry") : text);
}

bool TPlayRunController::prSelectedFilePlay()
{
    // Every player stops and closes its file on threads of its own, so the sound
    // device of the last file is free again; the open follows when all have
    // reported it (OnClosed), and nothing here waits.
    for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).Stop(false);
    HideNotices();
    m_openWhenClosed = true;
    return OpenWhenClosed();
}

bool TPlayRunController::OpenWhenClosed()
{
    if (!m_openWhenClosed) return false;
    for (int c = 0; c < TPlayers::kChannels; ++c)
        if (m_players.ThePlayer(c).Closing()) return false;
    m_openWhenClosed = false;
    if (m_now.Phase() != TPlayPhase::Opening) return false;  // stopped meanwhile

    if (m_shared.display) m_shared.display->gintSecs = -1;
    // The first recording of a program run plays at 1.0 on the external clock (the
    // move from the designed position runs trkSpeedChange); later recordings keep
    // the speed the user chose.
    if (!m_speedSet) {
        m_w.trkSpeed->setValue(0);
        m_speedSet = true;
    }

    QStringList waveOut;
    ListWaveOutDeviceNames(waveOut);
    const int preferred = PreferredWaveOutDeviceId();
    const QString frontFile = m_now.FrontFile();
    const QString rearFile = m_now.RearFile();
    m_now.SetVideoStreamCount(m_players.ProbeVideoStreams(frontFile));

    TFFPlayer& front = m_players.playFront;
    TFFPlayer& rear = m_players.playRear;
    if (!front.InitSDL()) {
        if (!front.InitSDL()) return false;
    } else if (stlAudioDeviceList.isEmpty()) {
        ChooseSoundDevice(waveOut, preferred);
    }

    const int sound = SoundChannelOf(frontFile, rearFile);
    m_players.SetSoundChannel(sound);
    front.SetAudioVolume(m_w.trkVolume->value());
    front.TryOpen(frontFile, m_players.TheHandle(0), false);
    front.SetAudioHook(true);
    front.SetMute(false);

    // The rear view shows the file's second video stream or the pair's rear file.
    bool rearShown = false;
    if (m_now.VideoStreamCount() >= 2) {
        rear.SetDisableAudio(true);  // before the open: it takes effect from the next open
        rear.TryOpen(frontFile, m_players.TheHandle(1), false);
        // The rear's stream from the start, so the rear never decodes the front's.
        const std::vector<int>& video = m_players.ProbedVideoStreams();
        if (video.size() >= 2) rear.SetVideoStreamIndex(video[1]);
        rear.SetSyncType(stExternal);
        rearShown = true;
    } else if (frontFile.contains(QLatin1String("A.MP4")) || !rearFile.isEmpty()) {
        rear.SetDisableAudio(sound != 1);
        if (!rearFile.isEmpty() && IsFileAt(rearFile)) {
            rear.TryOpen(rearFile, m_players.TheHandle(1), false);
            rearShown = true;
        }
    }
    if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(rearShown);
    OpenOtherChannels();
    if (sound != 0) {
        // Another channel's sound, at the volume the front's would have.
        TFFPlayer& player = m_players.ThePlayer(sound);
        player.SetAudioVolume(m_w.trkVolume->value());
        player.SetAudioHook(true);
        player.SetMute(false);
    }
    return true;
}

int TPlayRunController::SoundChannelOf(const QString& frontFile, const QString& rearFile)
{
    // ProbeVideoStreams read the front file just before.
    if (m_players.ProbedAudioStreams() > 0) return 0;
    if (!rearFile.isEmpty() && rearFile != frontFile && IsFileAt(rearFile) && m_players.ProbeAudioStreams(rearFile) > 0)
        return 1;
    for (int slot = 0; slot < kExtraSlots; ++slot) {
        const QString& file = m_now.ExtraFiles()[static_cast<size_t>(slot)];
        if (!file.isEmpty() && IsFileAt(file) && m_players.ProbeAudioStreams(file) > 0) return 2 + slot;
    }
    return 0;
}

void TPlayRunController::OpenOtherChannels()
{
    // The set's other channels play without sound (but the one whose sound
    // plays when the front has none), on the front's clock: they
    // start with it (the players' common start) and follow its seeks and rate.
    for (int slot = 0; slot < kExtraSlots; ++slot) {
        const QString& file = m_now.ExtraFiles()[static_cast<size_t>(slot)];
        TFFPlayer& player = m_players.playExtra[slot];
        if (file.isEmpty() || !IsFileAt(file)) continue;
        player.SetDisableAudio(m_players.SoundChannel() != 2 + slot);
        player.TryOpen(file, m_players.TheHandle(2 + slot), false);
        player.SetSyncType(stExternal);
    }
}

void TPlayRunController::playFrontFileOpen(qint64 duration)
{
    // Which stream each player shows: an AVI names its streams by position; a MOV
    // or MP4 that carries both channels shows its second video stream at the rear.
    TFFPlayer& front = m_players.playFront;
    TFFPlayer& rear = m_players.playRear;
    const int videoCount = front.VideoStreamCount();
    m_now.SetVideoStreamCount(videoCount);
    const QString ext = UpperExtension(m_now.FrontFile());
    if (ext == ".AVI") {
        if (videoCount == 2) {
            front.SetVideoStreamIndex(0);
            front.SetAudioHook(true);
            if (front.AudioStreamCount() == 0) {
                rear.SetVideoStreamIndex(1);
            } else {
                front.SetAudioStreamIndex(1);
                rear.SetVideoStreamIndex(2);
            }
            rear.SetAudioHook(false);
        } else if (videoCount == 1) {
            front.SetVideoStreamIndex(0);
            front.SetAudioStreamIndex(1);
            front.SetAudioHook(true);
        }
        if (videoCount == 1) {
            rear.Stop(false);
            if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(false);
        } else {
            rear.Seek(front.CurrentTime(), sfAccurate, false);
            if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(true);
        }
    } else if (ext == ".MP4") {
        front.SetVideoStreamIndex(0);
        front.SetAudioHook(true);
    }
    const std::vector<int>& video = m_players.ProbedVideoStreams();
    if (ext != ".AVI" && videoCount >= 2 && video.size() >= 2) {
        front.SetVideoStreamIndex(video[0]);
        front.SetAudioHook(true);
        rear.SetVideoStreamIndex(video[1]);
        rear.SetAudioHook(false);
        rear.Seek(front.CurrentTime(), sfAccurate, false);
    }
    m_now.FrontOpened(duration);
    // The readouts show the first moment at once, when the telemetry is there.
    if (m_shared.display && m_awaitedRecord < 0) m_shared.display->ShowTelemetryNow(0);
}

void TPlayRunController::playFrontOpenFailed(const QString& reason)
{
    Log("cannot play " + m_now.FrontFile() + ": " + reason);
    for (int c = 1; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).Stop(false);
    m_now.OpenFailed();
    m_telemetryWait.stop();
    m_awaitedRecord = -1;
    if (m_shared.display) m_shared.display->ResetReadouts();
    if (m_w.pnlButtonRear) m_w.pnlButtonRear->setEnabled(false);
    const QString text = m_shared.texts ? m_shared.texts->Text(kTagCannotPlay) : QString();
    m_notice[0]->ShowText(text.isEmpty() ? QStringLiteral("Cannot play this recording") : text);
    if (m_notice[1]) m_notice[1]->hide();
    // A play run goes on with the next row after a moment; the last row stays.
    if (m_now.CurrentRow() < m_list.Count() - 1) m_advance.start();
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
    if (m_now.PlayPending() || m_now.Phase() != TPlayPhase::Failed) return;  // something else starts already
    if (m_now.CurrentRow() >= m_list.Count() - 1) return;
    HideNotices();
    m_now.RequestPlay(m_now.CurrentRow() + 1);
}

void TPlayRunController::ChooseSoundDevice(const QStringList& waveOut, int preferredId)
{
    stlAudioDeviceList = m_players.playFront.AudioDevices();
    const QString device = ChooseAudioDevice(waveOut, preferredId, stlAudioDeviceList);
    // Every player: another channel's sound goes to the same device.
    if (device.isEmpty()) return;
    for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).SetAudioDevice(device);
}

}  // namespace vistrak
