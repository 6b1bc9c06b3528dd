/*
 * Paints a translucent band from the start of the slider's groove to a stored end position, on a
 * child widget laid over the slider. The setters act only on a change, and each paint asks the
 * slider again for its range and geometry, so a changed range needs no copy here.
 */
#include "TimelineShade.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vistrak {

TTimelineShade::TTimelineShade(QSlider* bar) : QWidget(bar), m_bar(bar)
{
    setObjectName("TTimelineShade");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    show();
}

TTimelineShade* TTimelineShade::Of(QSlider* bar)
{
    // Works because the constructor makes the shade a direct child of the bar.
    return bar ? bar->findChild<TTimelineShade*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TTimelineShade::SetSelectionEnd(int position)
{
    if (m_selEnd == position) return;
    m_selEnd = position;
    update();
}

void TTimelineShade::SetThumbVisible(bool visible)
{
    // Setting a style sheet makes Qt restyle the slider, so an unchanged state returns first.
    if (m_thumbVisible == visible) return;
    m_thumbVisible = visible;
    m_bar->setStyleSheet(visible ? QString()
                                 : QStringLiteral("QSlider::handle:horizontal { background: transparent;"
                                                  " border: none; width: 0px; margin: 0px; }"));
}

bool TTimelineShade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && event->type() == QEvent::Resize) setGeometry(m_bar->rect());
    return QWidget::eventFilter(watched, event);
}

QStyleOptionSlider SliderStyleOption(const QSlider* bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    opt.tickPosition = bar->tickPosition();
    opt.tickInterval = bar->tickInterval();
    opt.subControls = QStyle::SC_All;
    return opt;
}

void TTimelineShade::paintEvent(QPaintEvent*)
{
    // Nothing is drawn for a selection at or below the minimum, or for a range without extent.
    if (m_selEnd <= m_bar->minimum() || m_bar->maximum() <= m_bar->minimum()) return;
    const QStyleOptionSlider opt = SliderStyleOption(m_bar);
    const QRect groove = m_bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, m_bar);
    const int span = groove.width();
    // The end is capped at the maximum, then scaled to the groove: in a range of 0 to 1000 with a
    // groove 400 pixels wide, a selection end of 250 gives a band of 100 pixels.
    const int end = QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, std::min(m_selEnd, opt.maximum), span);
    QPainter p(this);
    p.fillRect(QRect(groove.left(), groove.center().y() - 2, end, 5), QColor(80, 170, 255, 150));
}

}  // namespace vistrak
