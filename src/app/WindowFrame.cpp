#include "WindowFrame.h"

#include "ImageButton.h"
#include "IniFile.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vistrak {

namespace {
constexpr int kMaximizeImage = 23, kRestoreImage = 24;
const char* const kSection = "WINDOW";
}  // namespace

TWindowFrame::TWindowFrame(QWidget* window, QWidget* titleBar, TImageButton* maximizeButton, int border)
    : QObject(window), m_window(window), m_titleBar(titleBar), m_maximize(maximizeButton), m_border(border)
{
    m_window->setMouseTracking(true);  // the border's cursor follows the pointer
    m_window->installEventFilter(this);
    m_titleBar->installEventFilter(this);
    connect(m_maximize, &QToolButton::clicked, this, &TWindowFrame::ToggleMaximized);
}

QRect TWindowFrame::NormalGeometry() const
{
    return m_maximized && m_normal.isValid() ? m_normal : m_window->geometry();
}

void TWindowFrame::SetMaximized(bool on)
{
    if (on == m_maximized) return;
    m_maximized = on;
    if (on) {
        m_normal = m_window->geometry();
        // The window takes the screen's room itself, so it does so without a
        // window manager too; with one, the request makes it the maximized state.
        if (const QScreen* screen = m_window->screen()) m_window->setGeometry(screen->availableGeometry());
        m_window->showMaximized();
    } else {
        m_window->showNormal();
        if (m_normal.isValid()) m_window->setGeometry(m_normal);
    }
    ShowMaximizeButton();
}

void TWindowFrame::ShowMaximizeButton()
{
    m_maximize->setImageIndex(m_maximized ? kRestoreImage : kMaximizeImage);
    m_maximize->setToolTip(m_maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
}

void TWindowFrame::ReadPlace(const TIniFile& ini)
{
    const QRect saved(ini.ReadInteger(kSection, "LEFT", 0), ini.ReadInteger(kSection, "TOP", 0),
                      ini.ReadInteger(kSection, "WIDTH", 0), ini.ReadInteger(kSection, "HEIGHT", 0));
    // A place is taken only where its title bar shows on a screen now (screens
    // change between runs); the size is kept within that screen and never below
    // the designed size.
    if (saved.width() > 0 && saved.height() > 0) {
        const QRect bar(saved.topLeft(), QSize(saved.width(), m_border + m_titleBar->height()));
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect room = screen->availableGeometry();
            if (!room.intersects(bar)) continue;
            const QSize least = m_window->minimumSize();
            QSize size = saved.size().boundedTo(room.size()).expandedTo(least);
            m_window->setGeometry(QRect(saved.topLeft(), size));
            break;
        }
    }
    if (ini.ReadInteger(kSection, "MAXIMIZED", 0) == 1) SetMaximized(true);
}

void TWindowFrame::WritePlace(TIniFile& ini) const
{
    const QRect place = NormalGeometry();
    ini.WriteInteger(kSection, "LEFT", place.x());
    ini.WriteInteger(kSection, "TOP", place.y());
    ini.WriteInteger(kSection, "WIDTH", place.width());
    ini.WriteInteger(kSection, "HEIGHT", place.height());
    ini.WriteInteger(kSection, "MAXIMIZED", m_maximized ? 1 : 0);
}

Qt::Edges TWindowFrame::EdgesAt(QPoint pos) const
{
    Qt::Edges edges;
    if (m_maximized || m_window->isFullScreen()) return edges;
    // The corners are a little larger than the border, as frames make them.
    const int corner = m_border * 4;
    const QRect r = m_window->rect();
    const bool left = pos.x() < m_border, right = pos.x() >= r.width() - m_border;
    const bool top = pos.y() < m_border, bottom = pos.y() >= r.height() - m_border;
    if (left || ((top || bottom) && pos.x() < corner)) edges |= Qt::LeftEdge;
    if (right || ((top || bottom) && pos.x() >= r.width() - corner)) edges |= Qt::RightEdge;
    if (top || ((left || right) && pos.y() < corner)) edges |= Qt::TopEdge;
    if (bottom || ((left || right) && pos.y() >= r.height() - corner)) edges |= Qt::BottomEdge;
    return edges;
}

bool TWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleBar) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ToggleMaximized();
            return true;
        }
        return false;
    }
    if (watched != m_window) return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // A window manager maximized or restored the window (its keys, its menu).
        if (m_window->isMaximized() != m_maximized && !m_window->isFullScreen() && !m_window->isMinimized()) {
            m_maximized = m_window->isMaximized();
            ShowMaximizeButton();
        }
        return false;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m_resizing) {
            // No window manager: follow the pointer, never below the least size.
            const QPoint by = m->globalPosition().toPoint() - m_pressAt;
            const QSize least = m_window->minimumSize();
            QRect r = m_pressGeometry;
            if (m_resizing & Qt::LeftEdge) r.setLeft(std::min(r.left() + by.x(), r.right() + 1 - least.width()));
            if (m_resizing & Qt::RightEdge) r.setRight(std::max(r.right() + by.x(), r.left() + least.width() - 1));
            if (m_resizing & Qt::TopEdge) r.setTop(std::min(r.top() + by.y(), r.bottom() + 1 - least.height()));
            if (m_resizing & Qt::BottomEdge) r.setBottom(std::max(r.bottom() + by.y(), r.top() + least.height() - 1));
            m_window->setGeometry(r);
            return true;
        }
        const Qt::Edges edges = EdgesAt(m->position().toPoint());
        const bool diagonal = (edges & Qt::LeftEdge && edges & Qt::TopEdge) ||
                              (edges & Qt::RightEdge && edges & Qt::BottomEdge);
        const bool antiDiagonal = (edges & Qt::RightEdge && edges & Qt::TopEdge) ||
                                  (edges & Qt::LeftEdge && edges & Qt::BottomEdge);
        if (diagonal) m_window->setCursor(Qt::SizeFDiagCursor);
        else if (antiDiagonal) m_window->setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge)) m_window->setCursor(Qt::SizeHorCursor);
        else if (edges) m_window->setCursor(Qt::SizeVerCursor);
        else m_window->unsetCursor();
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = EdgesAt(m->position().toPoint());
        if (!edges || m->button() != Qt::LeftButton) return false;
        if (QWindow* w = m_window->windowHandle(); w && w->startSystemResize(edges)) return true;
        m_resizing = edges;
        m_pressAt = m->globalPosition().toPoint();
        m_pressGeometry = m_window->geometry();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_resizing) return false;
        m_resizing = {};
        return true;
    default: return false;
    }
}

}  // namespace vistrak
