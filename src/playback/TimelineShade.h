#pragma once
// The timeline's selection: a shaded band over the played part of the track bar
// (selection start 0, end = the played position), drawn by a child widget that
// lets the mouse through. Also hides the thumb when a recording has no duration.
#include <QStyleOptionSlider>
#include <QWidget>

class QSlider;

namespace vistrak {

// The style option that draws the bar as it stands (range, position, ticks), for
// asking the style where its groove and thumb are.
QStyleOptionSlider SliderStyleOption(const QSlider* bar);

class TTimelineShade : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineShade(QSlider* bar);
    static TTimelineShade* Of(QSlider* bar);  // the shade made for the bar, or null

    int SelectionEnd() const { return m_selEnd; }
    void SetSelectionEnd(int position);
    bool ThumbVisible() const { return m_thumbVisible; }
    void SetThumbVisible(bool visible);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_bar;
    int m_selEnd = 0;
    bool m_thumbVisible = true;
};

}  // namespace vistrak
