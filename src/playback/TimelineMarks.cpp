/*
 * Lays a child widget over the slider and paints the marked range held by TNowPlaying, keeping no
 * copy of it. MarksChanged triggers a repaint, and an event filter on the slider keeps both
 * widgets the same size. Each paint works out its pixels afresh from the marks and the groove.
 */
#include "TimelineMarks.h"

#include "NowPlaying.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace vistrak {

TTimelineMarks::TTimelineMarks(QSlider* bar, const TNowPlaying& now) : QWidget(bar), m_bar(bar), m_now(now)
{
    setObjectName("TTimelineMarks");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    connect(&now, &TNowPlaying::MarksChanged, this, qOverload<>(&QWidget::update));
    show();
}

bool TTimelineMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && event->type() == QEvent::Resize) setGeometry(m_bar->rect());
    return QWidget::eventFilter(watched, event);
}

void TTimelineMarks::paintEvent(QPaintEvent*)
{
    const TMarks& marks = m_now.Marks();
    if (!marks.HasMarks() || marks.duration <= 0) return;
    QStyleOptionSlider opt;
    opt.initFrom(m_bar);
    opt.orientation = m_bar->orientation();
    opt.minimum = 0;
    opt.maximum = 10000;
    const QRect groove = m_bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, m_bar);
    auto x = [&](int64_t t) {
        // Maps a time to a pixel through a scale of 0 to 10000 that does not depend on the bar's
        // own range: with a duration of 60000000, a mark at 15000000 gives 2500, a quarter of the
        // groove's width.
        const int v = static_cast<int>(std::clamp<int64_t>(t * 10000 / marks.duration, 0, 10000));
        return groove.left() + QStyle::sliderPositionFromValue(0, 10000, v, groove.width());
    };
    const int x0 = x(marks.RangeFrom()), x1 = x(marks.RangeTo());
    QPainter p(this);
    const QColor amber(255, 176, 32);
    // At least one pixel wide, so that a range whose ends share a pixel stays visible.
    p.fillRect(QRect(x0, 1, std::max(1, x1 - x0), 4), amber);
    p.fillRect(QRect(x0, height() - 5, std::max(1, x1 - x0), 4), amber);
    // A tick where a mark is set in this recording (not where the range only
    // comes in from an earlier one or goes on into a later one).
    if (marks.in >= 0 && !marks.inBefore) p.fillRect(QRect(x0 - 1, 0, 2, height()), amber);
    if (marks.out >= 0 && !marks.outAfter) p.fillRect(QRect(x1 - 1, 0, 2, height()), amber);
}

}  // namespace vistrak
