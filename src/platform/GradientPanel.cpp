/*
 * Fills the whole widget with a gradient recomputed from the current height on each paint, then
 * lets QFrame draw its frame on top.
 */
#include "GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace vistrak {

TGradientPanel::TGradientPanel(QWidget* parent, QColor top, QColor bottom)
    : QFrame(parent), m_top(top), m_bottom(bottom)
{
}

void TGradientPanel::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_top);
    g.setColorAt(1, m_bottom);
    p.fillRect(rect(), g);
    QFrame::paintEvent(e);
}

}  // namespace vistrak
