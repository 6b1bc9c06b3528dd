/*
 * A label laid over its panel: it starts hidden, each new text sizes, centres and raises it, and
 * an event filter on the panel centres it again after a resize.
 */
#include "ViewNotice.h"

#include <QEvent>

namespace vistrak {

TViewNotice::TViewNotice(QWidget* panel, const QString& objectName) : QLabel(panel)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet("color: #e8ecf2; background: rgba(0,0,0,190); padding: 6px 10px; border-radius: 4px;");
    hide();
    panel->installEventFilter(this);
}

void TViewNotice::ShowText(const QString& text)
{
    setText(text);
    // Centre works from the label's own size, so the size must fit the new text first.
    adjustSize();
    Centre();
    show();
    raise();
}

void TViewNotice::Centre()
{
    if (const QWidget* panel = parentWidget()) move((panel->width() - width()) / 2, (panel->height() - height()) / 2);
}

bool TViewNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) Centre();
    return QLabel::eventFilter(watched, event);
}

}  // namespace vistrak
