#pragma once
// The play run: turns the focused row of the recording list into a pair of open
// players. tmPlay (100 ms, one shot) arms it; the run waits for the recording's
// telemetry, draws the G-sensor graph and opens both channels.
#include "PlaybackState.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

class QLabel;
class QSlider;
class QTimer;

namespace vistrak {

class MyThreadData;
class TCatalogue;
class TCatalogueController;
class TImageButton;
class TTelemetryDisplay;

struct TPlayRunWidgets {
    QWidget* frmMain = nullptr;  // its caption shows the playing file
    QTimer* tmPlay = nullptr;
    QSlider* trkSpeed = nullptr;
    QSlider* trkVolume = nullptr;
    TImageButton* btnPlay = nullptr;
    QWidget* pnlFront = nullptr;  // the short status text sits over it while waiting
};

// What the run reads and writes beside its widgets.
struct TPlayRunShared {
    TCatalogue* catalogue = nullptr;
    MyThreadData* loader = nullptr;          // dataThread
    TTelemetryDisplay* display = nullptr;    // may be null
    QStringList* stlAudioDeviceList = nullptr;
    const QString* gstrMainCaption = nullptr;
    QString gstrExePath;                     // with a trailing "/"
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
    QLabel* StatusLabel() const { return m_status; }
    bool DoubleClickConnected() const { return bool(m_dblClick); }

private:
    void RunSteps();
    void WaitForTelemetry(int index);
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
    QLabel* m_status = nullptr;
    bool m_rerun = false;
};

} // namespace vistrak
