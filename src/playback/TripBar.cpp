/*
 * Draws events in two places: on a bar in milliseconds of the whole trip, and as ticks over the
 * slider in microseconds of one recording. On the bar, XAt and TimeAt convert between moments and
 * pixels, and a press only emits Clicked, leaving the shown position to SetPosition. SetTrip drops
 * the events and the position, so both must be set again after it.
 */
#include "TripBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vistrak {

TTripBar::TTripBar(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle, also for an
    // empty trip.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTripBar::SetTrip(int64_t lengthMs, const std::vector<int64_t>& fileStartsMs)
{
    m_lengthMs = std::max<int64_t>(0, lengthMs);
    m_starts = fileStartsMs;
    m_positionMs = -1;
    m_events.clear();
    update();
}

void TTripBar::SetEvents(const std::vector<TTripEvent>& events)
{
    m_events = events;
    update();
}

void TTripBar::SetPosition(int64_t ms)
{
    if (ms == m_positionMs) return;
    const int before = XAt(m_positionMs);
    m_positionMs = ms;
    // Repaints only when the marker reaches another pixel: at a width of 601, a trip of 3600000 ms
    // has 6000 ms to a pixel.
    if (XAt(ms) != before) update();
}

int64_t TTripBar::TimeAt(int x) const
{
    // A width of 1 would make the division below one by zero.
    if (m_lengthMs <= 0 || width() <= 1) return 0;
    const double f = std::clamp(static_cast<double>(x) / (width() - 1), 0.0, 1.0);
    return static_cast<int64_t>(f * static_cast<double>(m_lengthMs));
}

int TTripBar::XAt(int64_t ms) const
{
    // -1 stands for no place on the bar: there is no trip, or the moment is negative.
    if (m_lengthMs <= 0 || ms < 0) return -1;
    const double f = std::clamp(static_cast<double>(ms) / static_cast<double>(m_lengthMs), 0.0, 1.0);
    return static_cast<int>(std::lround(f * (width() - 1)));
}

void TTripBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 34, 42));
    if (m_lengthMs <= 0) return;
    const int h = height();
    if (m_positionMs >= 0) p.fillRect(QRect(0, 0, XAt(m_positionMs), h), QColor(40, 110, 140));
    p.setPen(QColor(150, 160, 175));
    // Starts at 1 because the first recording begins at the bar's left edge and needs no border
    // line.
    for (size_t i = 1; i < m_starts.size(); ++i) {
        const int x = XAt(m_starts[i]);
        p.drawLine(x, 0, x, h - 1);
    }
    for (const TTripEvent& e : m_events) {
        const int x = XAt(e.iAtMs);
        const QColor colour = e.kind == TEventKind::Jolt          ? QColor(235, 64, 52)
                              : e.kind == TEventKind::CameraEvent ? QColor(180, 120, 255)
                                                                  : QColor(245, 170, 40);
        p.fillRect(QRect(x - 1, 0, 3, h), colour);
    }
    if (m_positionMs >= 0) p.fillRect(QRect(XAt(m_positionMs) - 1, 0, 2, h), Qt::white);
}

void TTripBar::mousePressEvent(QMouseEvent* event)
{
    // The base handler ignores the press, so Qt offers it to the parent widget.
    if (event->button() != Qt::LeftButton || m_lengthMs <= 0) return QWidget::mousePressEvent(event);
    emit Clicked(TimeAt(event->position().toPoint().x()));
}

}  // namespace vistrak

#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vistrak {

TTimelineEventTicks::TTimelineEventTicks(QSlider* bar) : QWidget(bar), m_bar(bar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("timelineEventTicks");
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    show();
}

void TTimelineEventTicks::SetTicks(const std::vector<int64_t>& timesUs, int64_t durationUs)
{
    m_times = timesUs;
    m_duration = durationUs;
    update();
}

bool TTimelineEventTicks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && event->type() == QEvent::Resize) setGeometry(m_bar->rect());
    return QWidget::eventFilter(watched, event);
}

void TTimelineEventTicks::paintEvent(QPaintEvent*)
{
    if (m_duration <= 0 || m_times.empty()) return;
    QStyleOptionSlider opt;
    opt.initFrom(m_bar);
    opt.orientation = Qt::Horizontal;
    opt.minimum = m_bar->minimum();
    opt.maximum = m_bar->maximum();
    const QRect groove = m_bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, m_bar);
    // Only the handle's width is used, so the option needs no slider position.
    const QRect handle = m_bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, m_bar);
    // The ticks run between the points the thumb's centre can reach, half a handle inside each
    // end: with a groove at 0 of width 420 and a handle of 20, x0 is 10 and the span 400, so an
    // event at a quarter of the duration lands at 110.
    const int x0 = groove.x() + handle.width() / 2;
    const int span = std::max(1, groove.width() - handle.width());
    QPainter p(this);
    for (int64_t t : m_times) {
        const double f = std::clamp(static_cast<double>(t) / static_cast<double>(m_duration), 0.0, 1.0);
        const int x = x0 + static_cast<int>(f * span);
        p.fillRect(QRect(x - 1, 0, 3, 5), QColor(235, 64, 52));
        p.fillRect(QRect(x - 1, height() - 5, 3, 5), QColor(235, 64, 52));
    }
}

}  // namespace vistrak
