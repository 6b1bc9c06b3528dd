#pragma once
// The timeline: the front player's open and position reports turned into the
// track bar trkBar, the time text, the per-second telemetry update and the end
// of a recording (which advances to the next row); seeking by the user.
#include "PlaybackState.h"

#include <QObject>

class QLabel;
class QSlider;
class QTimer;

namespace vistrak {

class TImageButton;
class TTelemetryDisplay;
class TTimelineShade;

struct TTimelineWidgets {
    QSlider* trkBar = nullptr;
    QLabel* stxTimeStamp = nullptr;
    QWidget* pnlButtonRear = nullptr;
    TImageButton* btnPlay = nullptr;
    QTimer* tmPlay = nullptr;
};

class TTimelineController : public QObject {
    Q_OBJECT
public:
    TTimelineController(const TTimelineWidgets& widgets, TPlaybackState& state, TPlayers& players,
                        TRecordingList& list, TTelemetryDisplay* display, QObject* parent = nullptr);

    void playFrontFileOpen(qint64 ADuration);
    void playFrontPosition(qint64 APTS);
    void trkBarChange();
    // True while the primary mouse button is held (the logical left button; the
    // window system applies a swap of the buttons).
    static bool IsPrimaryMouseButtonDown();
    // The user holds the timeline: primary button down after a press on the bar,
    // or while the bar has the keyboard focus.
    bool UserHoldsTimeline() const;
    int SelectionEnd() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandleEnd();
    void SetPositionQuietly(int position);

    TTimelineWidgets m_w;
    TPlaybackState& m_state;
    TPlayers& m_players;
    TRecordingList& m_list;
    TTelemetryDisplay* m_display;
    TTimelineShade* m_shade;
    bool m_barPressed = false;
    int m_valueAtPress = 0;
};

} // namespace vistrak
