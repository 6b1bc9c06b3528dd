#pragma once
// The transport buttons of both players: play/pause, stop, next and previous
// recording, the speed steps and the Space key. Every command goes to the front
// player first, then to the rear one.
#include "PlaybackState.h"

#include <QObject>

#include <functional>

class QLabel;
class QSlider;
class QTimer;

namespace vistrak {

class TImageButton;
class TTelemetryDisplay;

struct TTransportWidgets {
    TImageButton* btnPlay = nullptr;  // image 3: play picture, 4: pause picture
    TImageButton* btnStop = nullptr;
    TImageButton* btnNextFrame = nullptr;
    TImageButton* btnPlayBackward = nullptr;
    QSlider* trkSpeed = nullptr;  // -3..3
    QSlider* trkBar = nullptr;    // the timeline
    QLabel* lblDirFile = nullptr;
    QTimer* tmPlay = nullptr;
};

class TTransportController : public QObject {
    Q_OBJECT
public:
    TTransportController(const TTransportWidgets& widgets, TPlaybackState& state, TPlayers& players,
                         TRecordingList& list, TTelemetryDisplay* display, QObject* parent = nullptr);

    void btnPlayClick();
    void btnStopClick();
    void btnNextFrameClick();
    void btnPlayBackwardClick();
    void trkSpeedChange();
    void SpaceKey();  // toggles pause of both players; the play button follows
    // A new source was chosen: both players stop, the readouts are reset and the
    // play button shows "play".
    void NewSource();
    // The play button shows the front player's real state: "pause" while it plays,
    // "play" when it is paused, ended or closed.
    void SyncPlayButton();

    // Puts the caption, time, speed, timeline and notices back to "nothing playing".
    std::function<void()> OnResetReadouts;

private:
    TTransportWidgets m_w;
    TPlaybackState& m_state;
    TPlayers& m_players;
    TRecordingList& m_list;
    TTelemetryDisplay* m_display;
};

} // namespace vistrak
