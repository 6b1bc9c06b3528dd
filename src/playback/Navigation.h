#pragma once
// The navigation keys of the main window: frame steps, jumps by seconds, the
// start and end of the recording, the previous and next recording, speed steps,
// mute, the previous and next event, and the key-help overlay. The
// keys themselves are in NavigationKeys.cpp; this class does what they say.
#include "NavigationKeys.h"
#include "NowPlaying.h"

#include <QObject>

class QSlider;

namespace vistrak {

class TKeyHelpOverlay;
class TSoundController;
class TTimelineController;
class TTransportController;

struct TNavigationParts {
    TTransportController* transport = nullptr;
    TTimelineController* timeline = nullptr;
    TSoundController* sound = nullptr;
    QSlider* trkSpeed = nullptr;  // -3..3
    QSlider* trkBar = nullptr;    // the timeline
    TKeyHelpOverlay* help = nullptr;
};

class TNavigationController : public QObject {
    Q_OBJECT
public:
    TNavigationController(const TNavigationParts& parts, TNowPlaying& now, QObject* parent = nullptr);

    // A key press on the main window. Returns true when the key is one of the
    // table's; it is then kept from the focused control.
    bool Key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void Do(const TNavKey& row);

    // Both channels pause and move one picture (direction +1 or -1).
    void StepFrame(int direction);
    // Both channels jump by `seconds` from the current position, within the recording.
    void SeekBy(int seconds);
    void GoToStart();
    // The last picture of the recording: paused it stays there; playing, the run
    // goes on as at any end.
    void GoToEnd();

signals:
    // The keys of the previous and the next event were pressed.
    void PreviousEventAsked();
    void NextEventAsked();

private:
    TNavigationParts m_p;
    TNowPlaying& m_now;
};

}  // namespace vistrak
