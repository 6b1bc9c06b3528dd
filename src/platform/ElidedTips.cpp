/*
 * Answers tooltip requests on a view's viewport: a filter finds the cell under the pointer,
 * measures its text and shows it only when the cell is too narrow.
 */
#include "ElidedTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace vistrak {

namespace {

class TElidedTips : public QObject {
public:
    // As a child of the view the filter is destroyed with it, so m_view stays valid while events
    // arrive.
    explicit TElidedTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view->viewport() || event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // A tooltip the model gives itself wins.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        // Allows for the margin on both sides of the text: with a metric of 2 it is 6, so text 95
        // wide counts as cut in a cell of 100.
        const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
        if (text.isEmpty() ||
            m_view->fontMetrics().horizontalAdvance(text) + margin <= m_view->visualRect(index).width()) {
            QToolTip::hideText();
            return true;
        }
        // Passing the cell's rectangle makes the tip vanish once the pointer leaves that cell.
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
        return true;
    }

private:
    QAbstractItemView* m_view;
};

}  // namespace

void ShowElidedTextTips(QAbstractItemView* view)
{
    view->setTextElideMode(Qt::ElideMiddle);
    view->viewport()->installEventFilter(new TElidedTips(view));
}

}  // namespace vistrak
