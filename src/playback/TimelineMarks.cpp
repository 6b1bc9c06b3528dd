#include "TimelineMarks.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace vistrak {

TTimelineMarks::TTimelineMarks(QSlider* bar) : QWidget(bar), m_bar(bar)
{
    setObjectName("TTimelineMarks");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    show();
}

void TTimelineMarks::SetRecording(const QString& file, int64_t duration)
{
    if (file != m_file) {
        m_file = file;
        m_in = m_out = -1;
        m_duration = std::max<int64_t>(0, duration);
        update();
        emit changed();
    } else if (duration != m_duration) {
        m_duration = std::max<int64_t>(0, duration);
        update();
    }
}

void TTimelineMarks::Follow(std::function<QString()> file, std::function<int64_t()> duration)
{
    m_fileOf = std::move(file);
    m_durationOf = std::move(duration);
    Sync();
}

void TTimelineMarks::Sync()
{
    if (m_fileOf) SetRecording(m_fileOf(), m_durationOf ? m_durationOf() : m_duration);
}

int64_t TTimelineMarks::Clamp(int64_t t) const
{
    t = std::max<int64_t>(0, t);
    return m_duration > 0 ? std::min(t, m_duration) : t;
}

void TTimelineMarks::MarkIn(int64_t t)
{
    Sync();
    m_in = Clamp(t);
    if (m_out >= 0 && m_out < m_in) m_out = m_in;
    update();
    emit changed();
}

void TTimelineMarks::MarkOut(int64_t t)
{
    Sync();
    m_out = Clamp(t);
    if (m_in >= 0 && m_in > m_out) m_in = m_out;
    update();
    emit changed();
}

void TTimelineMarks::Clear()
{
    m_in = m_out = -1;
    update();
    emit changed();
}

bool TTimelineMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && event->type() == QEvent::Resize) setGeometry(m_bar->rect());
    return QWidget::eventFilter(watched, event);
}

void TTimelineMarks::paintEvent(QPaintEvent*)
{
    if (!HasMarks() || m_duration <= 0) return;
    QStyleOptionSlider opt;
    opt.initFrom(m_bar);
    opt.orientation = m_bar->orientation();
    opt.minimum = 0;
    opt.maximum = 10000;
    const QRect groove = m_bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, m_bar);
    auto x = [&](int64_t t) {
        const int v = static_cast<int>(std::clamp<int64_t>(t * 10000 / m_duration, 0, 10000));
        return groove.left() + QStyle::sliderPositionFromValue(0, 10000, v, groove.width());
    };
    const int x0 = x(RangeFrom()), x1 = x(RangeTo());
    QPainter p(this);
    const QColor amber(255, 176, 32);
    p.fillRect(QRect(x0, 1, std::max(1, x1 - x0), 4), amber);
    p.fillRect(QRect(x0, height() - 5, std::max(1, x1 - x0), 4), amber);
    if (m_in >= 0) p.fillRect(QRect(x0 - 1, 0, 2, height()), amber);
    if (m_out >= 0) p.fillRect(QRect(x1 - 1, 0, 2, height()), amber);
}

} // namespace vistrak
