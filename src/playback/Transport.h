#pragma once
// The transport buttons: play/pause, stop, next and previous recording, the speed
// steps and the Space key. They ask the owner of what plays for each change, and
// the play button shows its state.
#include "NowPlaying.h"
#include "PlaybackState.h"

#include <QObject>

class QLabel;
class QSlider;

namespace vistrak {

class TImageButton;
class TTelemetryDisplay;

// A playback rate as the window shows it: "1.0×".
QString RateText(double factor);

struct TTransportWidgets {
    TImageButton* btnPlay = nullptr;  // image 3: play picture, 4: pause picture
    TImageButton* btnStop = nullptr;
    TImageButton* btnNextFrame = nullptr;
    TImageButton* btnPlayBackward = nullptr;
    QSlider* trkSpeed = nullptr;     // -3..3
    QLabel* lblSpeedRate = nullptr;  // the rate both channels play at
    QSlider* trkBar = nullptr;       // the timeline
    QLabel* lblDirFile = nullptr;
};

class TTransportController : public QObject {
    Q_OBJECT
public:
    TTransportController(const TTransportWidgets& widgets, TNowPlaying& now, TRecordingList& list,
                         TTelemetryDisplay* display, QObject* parent = nullptr);

    void btnPlayClick();
    void btnStopClick();
    void btnNextFrameClick();
    void btnPlayBackwardClick();
    void trkSpeedChange();
    void SpaceKey();  // toggles pause of both players
    // A new source was chosen: both players stop and the readouts are reset.
    void NewSource();

signals:
    // Stop or a new source: the caption, time, speed, timeline, trip and notices
    // go back to "nothing playing".
    void ReadoutsReset();

private:
    // The play button shows the real state: "pause" while a recording opens or
    // plays, "play" when it is paused, ended, failed or stopped.
    void ShowPhase(TPlayPhase phase);
    void ShowRate(double factor);

    TTransportWidgets m_w;
    TNowPlaying& m_now;
    TRecordingList& m_list;
    TTelemetryDisplay* m_display;
};

}  // namespace vistrak
