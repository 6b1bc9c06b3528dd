#pragma once
// The play run: turns a row of the recording list into a pair of open players.
// It runs when the owner of what plays asks for it (TNowPlaying::PlayRequested),
// opens both channels at once and never waits: the recording's telemetry is read
// by the loader meanwhile, and the graph, the map and the readouts fill in when
// the loader reports it (or show "No telemetry" after the wait limit).
#include "NowPlaying.h"
#include "PlaybackState.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QLabel;
class QSlider;

namespace vistrak {

class MyThreadData;
class TLoaderReports;
class TCatalogue;
class TCatalogueController;
class TImageButton;
class TTelemetryDisplay;
class TTextTables;
class TViewNotice;

// Text tags of the play run's notices.
inline constexpr int kTagCannotPlay = 164;
inline constexpr int kTagNoTelemetry = 165;

struct TPlayRunWidgets {
    QWidget* frmMain = nullptr;  // its caption shows the playing file
    QSlider* trkSpeed = nullptr;
    QSlider* trkVolume = nullptr;
    QWidget* pnlFront = nullptr;  // the notices sit over the views
    QWidget* pnlRear = nullptr;
    QWidget* pnlButtonRear = nullptr;  // enabled while a rear picture shows
};

// What the run reads beside its widgets.
struct TPlayRunShared {
    TCatalogue* catalogue = nullptr;
    MyThreadData* loader = nullptr;           // dataThread
    TLoaderReports* loaderReports = nullptr;  // its reports on the window thread
    TTelemetryDisplay* display = nullptr;     // may be null
    const QString* gstrMainCaption = nullptr;
    QString gstrExePath;                 // with a trailing "/"
    QString logFile;                     // the diagnostic log; empty: no log lines
    const TTextTables* texts = nullptr;  // notices; may be null
};

class TPlayRunController : public QObject {
    Q_OBJECT
public:
    TPlayRunController(const TPlayRunWidgets& widgets, TPlayRunShared shared, TNowPlaying& now, TPlayers& players,
                       TRecordingList& list, TCatalogueController* catalogueCtl, QObject* parent = nullptr);

    // Double click on a list row: stop both players without waiting and play the row.
    void grdFilesTVCellDblClick(int focusedRow);
    // A new source is listed: row 0 plays.
    void PlayFirstRow();
    // The run itself, for the row the owner was asked to play.
    void tmPlayTimer(int row);

    // The longest wait for a recording's telemetry before "No telemetry" shows
    // over the graph (the loader goes on, and what it reads later still shows).
    static constexpr int kTelemetryWaitLimitMs = 10000;
    // How long the notice of a recording that cannot be played stays before the
    // run goes on with the next row.
    static constexpr int kAdvanceAfterFailureMs = 1500;
    void SetTelemetryWaitLimit(int ms) { m_telemetryWait.setInterval(ms); }

    // The notice over a channel's view ("cannot play this recording"); hidden when
    // nothing is to be said.
    QLabel* Notice(int channel) const;
    void HideNotices();
    // A pending move to the next row after a failed open is dropped (Stop).
    void CancelPendingAdvance() { m_advance.stop(); }
    bool AdvancePending() const { return m_advance.isActive(); }
    // True while the playing recording's telemetry is still being read.
    bool AwaitingTelemetry() const { return m_awaitedRecord >= 0; }

signals:
    // The telemetry of the playing recording is read and shown (graph, map).
    void TelemetryShown(int recordIndex);

private:
    // Opens the current recording in both players; false when it could not start.
    bool prSelectedFilePlay();
    // The open itself, once both players have closed their last files.
    bool OpenWhenClosed();
    // The recording set's channels beside front and rear, each in its own view.
    void OpenOtherChannels();
    // The channel whose sound plays (TPlayers::SoundChannel): the front's, or when
    // its file has no sound the first of rear and the other channels whose file has.
    int SoundChannelOf(const QString& frontFile, const QString& rearFile);
    void playFrontFileOpen(qint64 duration);
    void playFrontOpenFailed(const QString& reason);
    void playRearOpenFailed(const QString& reason);
    void RecordRead(int index);
    void ShowTelemetry(int index);
    void TelemetryWaitOver();
    void AdvanceAfterFailure();
    void Log(const QString& line) const;
    void ChooseSoundDevice(const QStringList& waveOut, int preferredId);

    TPlayRunWidgets m_w;
    TPlayRunShared m_shared;
    TNowPlaying& m_now;
    TPlayers& m_players;
    TRecordingList& m_list;
    TCatalogueController* m_catalogueCtl;
    TViewNotice* m_notice[2] = {nullptr, nullptr};
    QTimer m_advance;
    QTimer m_telemetryWait;
    int m_awaitedRecord = -1;  // record whose telemetry the run waits for
    bool m_openWhenClosed = false;
    QStringList stlAudioDeviceList;  // the sound devices, listed once a program run
    bool m_speedSet = false;         // the first open of the program run set the speed to 1.0
};

}  // namespace vistrak
