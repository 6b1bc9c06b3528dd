/*
 * Draws the level as a stack of short bars from the bottom up, each coloured by its height.
 */
#include "LevelBar.h"

#include <QPainter>
#include <algorithm>

namespace vistrak {

TLevelBar::TLevelBar(QWidget* parent) : QWidget(parent) {}

void TLevelBar::SetMaximum(int max)
{
    // At least 1, since paintEvent divides by it.
    m_max = std::max(1, max);
    update();
}

void TLevelBar::SetPosition(int pos)
{
    pos = std::clamp(pos, 0, m_max);
    if (pos == m_pos) return;
    m_pos = pos;
    update();
}

void TLevelBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(24, 26, 30));
    const int h = r.height();
    // A height of 100 with position 64 of 128 fills 50 pixels, all green.
    const int filled = h * m_pos / m_max;
    // Bands: green up to 60 %, yellow up to 85 %, red above.
    for (int y = 0; y < filled; y += 3) {
        const double level = double(y) / h;
        const QColor c = level < 0.60 ? QColor(60, 200, 90) : level < 0.85 ? QColor(235, 200, 40) : QColor(230, 60, 50);
        // Two pixels high in steps of three, which leaves a one-pixel gap.
        p.fillRect(QRect(r.left() + 1, r.bottom() - y - 1, r.width() - 2, 2), c);
    }
}

}  // namespace vistrak
