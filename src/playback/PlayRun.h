#pragma once
// The play run: turns the focused row of the recording list into a pair of open
// players. tmPlay (100 ms, one shot) arms it; the run waits for the recording's
// telemetry, draws the G-sensor graph and opens both channels.
#include "PlaybackState.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class QSlider;
class QTimer;

namespace vistrak {

class MyThreadData;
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
    QTimer* tmPlay = nullptr;
    QSlider* trkSpeed = nullptr;
    QSlider* trkVolume = nullptr;
    TImageButton* btnPlay = nullptr;
    QWidget* pnlFront = nullptr;  // the short status text sits over it while waiting
    QWidget* pnlRear = nullptr;
    QWidget* pnlButtonRear = nullptr;  // enabled while a rear picture shows
};

// What the run reads and writes beside its widgets.
struct TPlayRunShared {
    TCatalogue* catalogue = nullptr;
    MyThreadData* loader = nullptr;          // dataThread
    TTelemetryDisplay* display = nullptr;    // may be null
    QStringList* stlAudioDeviceList = nullptr;
    const QString* gstrMainCaption = nullptr;
    QString gstrExePath;                     // with a trailing "/"
    QString logFile;                         // the diagnostic log; empty: no log lines
    const TTextTables* texts = nullptr;      // notices; may be null
    // Puts the time, speed, timeline and caption back to "nothing playing".
    std::function<void()> resetReadouts;
};

class TPlayRunController : public QObject {
    Q_OBJECT
public:
    TPlayRunController(const TPlayRunWidgets& widgets, const TPlayRunShared& shared, TPlaybackState& state,
                       TPlayers& players, TRecordingList& list, TCatalogueController* catalogueCtl,
                       QObject* parent = nullptr);

    // Double click on a list row (the list is disabled already): stop both players
    // without waiting, make the row current and arm the play run.
    void grdFilesTVCellDblClick(int focusedRow);
    // A new source is listed: row 0 becomes current and the play run is armed.
    void PlayFirstRow();
    void tmPlayTimer();
    // Opens the current recording in both players; false when it could not start.
    bool prSelectedFilePlay();

    // The status text shown while the run waits for telemetry.
    static QString WaitText() { return QStringLiteral("Reading telemetry\u2026"); }
    QLabel* StatusLabel() const;
    bool DoubleClickConnected() const { return bool(m_dblClick); }

    // The longest wait for a recording's telemetry; after it the recording plays
    // without (the loader goes on, and what it reads later still shows).
    static constexpr int kTelemetryWaitLimitMs = 10000;
    // How long the notice of a recording that cannot be played stays before the
    // run goes on with the next row.
    static constexpr int kAdvanceAfterFailureMs = 1500;
    void SetTelemetryWaitLimit(int ms) { m_waitLimitMs = ms; }

    // The notice over a channel's view ("cannot play this recording"); hidden when
    // nothing is to be said.
    QLabel* Notice(int channel) const;
    void HideNotices();
    // A pending move to the next row after a failed open is dropped (Stop).
    void CancelPendingAdvance() { m_advance.stop(); }
    bool AdvancePending() const { return m_advance.isActive(); }

private:
    void RunSteps();
    bool WaitForTelemetry(int index);
    void playFrontOpenFailed(const QString& reason);
    void playRearOpenFailed(const QString& reason);
    void AdvanceAfterFailure();
    void Log(const QString& line) const;
    void ChooseSoundDevice(const QStringList& waveOut, int preferredId);
    void ConnectDoubleClick();
    void DisconnectDoubleClick();

    TPlayRunWidgets m_w;
    TPlayRunShared m_shared;
    TPlaybackState& m_state;
    TPlayers& m_players;
    TRecordingList& m_list;
    TCatalogueController* m_catalogueCtl;
    QMetaObject::Connection m_dblClick;
    TViewNotice* m_status = nullptr;
    TViewNotice* m_notice[2] = {nullptr, nullptr};
    QTimer m_advance;
    int m_waitLimitMs = kTelemetryWaitLimitMs;
    bool m_rerun = false;
    bool m_speedSet = false;  // the first open of the program run set the speed to 1.0
};

} // namespace vistrak
