/*
 * Lays out a panel's controls from the difference between its present and its designed size.
 * Anchor records where a control stands at that moment, and setGeometry computes every place
 * afresh from that record, so repeated resizing adds up no drift.
 */
#include "AnchorLayout.h"

#include <QWidget>

namespace vistrak {

QRect AnchoredRect(const QRect& designed, int anchors, QSize designedPanel, const QRect& panel)
{
    const int dx = panel.width() - designedPanel.width();
    const int dy = panel.height() - designedPanel.height();
    QRect r = designed;
    // In a panel designed 100 wide and now 150, dx is 50: a control at left 10, width 80 becomes
    // 130 wide with both anchors, or moves to left 60 with akRight alone.
    if (anchors & akRight) {
        if (anchors & akLeft) r.setWidth(designed.width() + dx);
        else r.moveLeft(designed.left() + dx);
    }
    if (anchors & akBottom) {
        if (anchors & akTop) r.setHeight(designed.height() + dy);
        else r.moveTop(designed.top() + dy);
    }
    return r.translated(panel.topLeft());
}

TAnchorLayout::TAnchorLayout(QWidget* panel) : QLayout(panel), m_designed(panel->size())
{
    setContentsMargins(0, 0, 0, 0);
}

TAnchorLayout::~TAnchorLayout()
{
    // Frees only the layout items; the widgets belong to their parent. An item given out by takeAt
    // has left the list and is its caller's to delete.
    for (const Item& i : m_items) delete i.item;
}

void TAnchorLayout::Anchor(QWidget* w, int anchors)
{
    addChildWidget(w);
    m_items.append({new QWidgetItem(w), w->geometry(), anchors});
    invalidate();
}

void TAnchorLayout::addItem(QLayoutItem* item) { m_items.append({item, item->geometry(), akLeft | akTop}); }

QLayoutItem* TAnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem* TAnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index).item;
}

void TAnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    for (const Item& i : m_items)
        if (QWidget* w = i.item->widget()) w->setGeometry(AnchoredRect(i.designed, i.anchors, m_designed, rect));
}

}  // namespace vistrak
