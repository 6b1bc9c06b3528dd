// The video view widget.
#include "VideoView.h"

#include "VideoFilterGraph.h"

#include <QEvent>
#include <QPainter>

namespace vistrak {

TFFVideoView::TFFVideoView(QWidget* panel) : QWidget(panel)
{
    setObjectName("TFFVideoView");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (panel) {
        panel->installEventFilter(this);
        setGeometry(panel->rect());
    }
    lower();
    show();
}

TFFVideoView* TFFVideoView::ForPanel(QWidget* panel)
{
    if (!panel) return nullptr;
    const auto views = panel->findChildren<TFFVideoView*>(QString(), Qt::FindDirectChildrenOnly);
    return views.isEmpty() ? new TFFVideoView(panel) : views.first();
}

void TFFVideoView::SetImage(const QImage& image)
{
    m_image = image;
    update();
    emit ImageShown();
}

void TFFVideoView::Clear()
{
    m_image = QImage();
    update();
}

QSize TFFVideoView::TargetSize() const
{
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

void TFFVideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The picture is opaque and covers the view: copied, not blended. A picture
    // scaled for this view may be a column wider (see ScaledWidth): that column is
    // left out, and the rest is copied pixel for pixel.
    const QSize target = TargetSize();
    const bool forThisView = m_image.size() == QSize(player::ScaledWidth(target.width()), target.height());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect(), m_image, forThisView ? QRect(QPoint(0, 0), target) : m_image.rect());
}

bool TFFVideoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace vistrak
