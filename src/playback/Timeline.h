#pragma once
// The timeline: what plays (its open, position and seek reports) turned into the
// track bar trkBar, the time text, the telemetry of each moment and the end of a
// recording (which advances to the next row); seeking by the user.
#include "NowPlaying.h"
#include "PlaybackState.h"

#include <QObject>

class QLabel;
class QSlider;

namespace vistrak {

class TImageButton;
class TTelemetryDisplay;
class TTimelineShade;

struct TTimelineWidgets {
    QSlider* trkBar = nullptr;
    QLabel* stxTimeStamp = nullptr;
};

class TTimelineController : public QObject {
    Q_OBJECT
public:
    TTimelineController(const TTimelineWidgets& widgets, TNowPlaying& now, TPlayers& players, TRecordingList& list,
                        TTelemetryDisplay* display, QObject* parent = nullptr);

    void playFrontFileOpen(qint64 ADuration);
    void playFrontPosition(qint64 APTS);
    // The front player's end report: its data ran out (also before the duration
    // its header gives) or it could make no progress.
    void playFrontEnd();
    // The end of the recording: the last picture, paused there; while playing,
    // the run goes on as at any end.
    void GoToEnd();
    void trkBarChange();
    // Nothing playing: the thumb and the played part at the start, the time label at zero.
    void ResetReadouts();
    // True while the primary mouse button is held (the logical left button; the
    // window system applies a swap of the buttons).
    static bool IsPrimaryMouseButtonDown();
    // The user holds the timeline: primary button down after a press on the bar,
    // or while the bar has the keyboard focus.
    bool UserHoldsTimeline() const;
    int SelectionEnd() const;

    // The player went on to the next recording of the trip (duration in µs): the
    // bar and the time label start again, without a seek.
    void FollowOn(qint64 duration);
    // Both channels were sent to `us`: the thumb, the time and the readouts show
    // that moment at once, also while paused.
    void Sought(qint64 us);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True while the next recording of a trip is preloaded and will follow the
    // playing one by itself: the end of the playing one then leaves the run alone.
    bool FollowOnPending() const { return !m_players.playFront.PreloadedFile().isEmpty(); }
    // byPlayer: the end report of the player, which has stopped where its data
    // ended; otherwise the position came within the end margin of the duration.
    void HandleEnd(bool byPlayer);
    void SetPositionQuietly(int position);
    // A press on the bar beside the thumb moves the thumb to the pressed point.
    void JumpToPoint(const QPoint& pos);

    TTimelineWidgets m_w;
    TNowPlaying& m_now;
    TPlayers& m_players;
    TRecordingList& m_list;
    TTelemetryDisplay* m_display;
    TTimelineShade* m_shade;
    bool m_barPressed = false;
    int m_valueAtPress = 0;
    int64_t m_lastApts = 0;       // position of the last report
    int64_t gintOldAPTS = 0;      // position of the last telemetry step
    bool FTrackChanging = false;  // the program itself moves the thumb
    TPlayPhase m_phase = TPlayPhase::Idle;
};

}  // namespace vistrak
