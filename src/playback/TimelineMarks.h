#pragma once
// The marks of the playing recording drawn over the track bar: an amber band
// with end ticks, by a child widget that lets the mouse through. It only shows
// what the owner of what plays holds.
#include <QWidget>

class QSlider;

namespace vistrak {

class TNowPlaying;

class TTimelineMarks : public QWidget {
    Q_OBJECT
public:
    TTimelineMarks(QSlider* bar, const TNowPlaying& now);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_bar;
    const TNowPlaying& m_now;
};

}  // namespace vistrak
