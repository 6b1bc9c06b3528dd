#include "WindowLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vistrak {

namespace {

// The designed regions (client coordinates). The rear view is two pixels wider than
// its column, as designed; the client area clips it.
constexpr int kBarsHeight = 70;  // task bar and top bar
constexpr int kFrontWidth = 700, kFrontHeight = 393;
constexpr int kRearWidth = 487, kRearHeight = 273;
constexpr int kGap = 5;              // between the two columns
constexpr int kRearOverhang = 2;     // the rear view past its column
constexpr int kControlHeight = 144;  // under the front view
constexpr int kControlBottom = 3;    // below the control panel
constexpr int kListGap = 3;          // between the rear view and the list
constexpr int kListBottom = 2;       // below the list
constexpr int kListHeight = 262;     // the list's least height
constexpr int kButtonRowWidth = 212;
constexpr int kFullViewMargin = 12;  // of the controls over the full view

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

QSize LeastClientSize(TDockSide dock)
{
    switch (dock) {
    case TDockSide::BesideList: return kDesignedClientSize + QSize(kGap + kDockLeast.width(), 0);
    case TDockSide::UnderList: return kDesignedClientSize + QSize(0, kListGap + kDockLeast.height());
    case TDockSide::None: break;
    }
    return kDesignedClientSize;
}

TWindowPlaces WindowPlaces(QSize client, TDockSide dock)
{
    const QSize least = LeastClientSize(dock);
    const int fullWidth = std::max(client.width(), least.width());
    const int h = std::max(client.height(), least.height());
    // Beside the list, the map's column takes its least width; the regions are placed
    // in the rest.
    const int dockColumn = dock == TDockSide::BesideList ? kGap + kDockLeast.width() : 0;
    const int w = fullWidth - dockColumn;
    // Under the list, the map takes the bottom of the rear view's column.
    const int underRoom = dock == TDockSide::UnderList ? kListGap + kDockLeast.height() : 0;
    // Both views grow by one factor, as far as the width of the two columns and the
    // height of the front column allow.
    const double byWidth = double(w - kGap) / (kFrontWidth + kRearWidth);
    const double byHeight = double(h - kBarsHeight - kControlHeight - kControlBottom) / kFrontHeight;
    const double scale = std::max(1.0, std::min(byWidth, byHeight));
    TWindowPlaces p;
    p.taskBar = QRect(0, 0, fullWidth, 30);
    p.topBar = QRect(0, 30, fullWidth, 41);
    p.front = QRect(0, kBarsHeight, Round(kFrontWidth * scale), Round(kFrontHeight * scale));
    // The rear view takes its column's width, and the list under it keeps its least height.
    const int column = p.front.width() + kGap;
    const int columnWidth = w - column;
    int rearWidth = columnWidth + kRearOverhang;
    int rearHeight = Round(double(rearWidth) * kRearHeight / kRearWidth);
    const int rearMost = h - kBarsHeight - kListGap - kListHeight - kListBottom - underRoom;
    if (rearHeight > rearMost) {
        rearHeight = rearMost;
        rearWidth = Round(double(rearHeight) * kRearWidth / kRearHeight);
    }
    p.rear = QRect(column, kBarsHeight, rearWidth, rearHeight);
    const int controlTop = p.front.bottom() + 1;
    p.control = QRect(0, controlTop, p.front.width(), h - controlTop - kControlBottom);
    const int listTop = p.rear.bottom() + 1 + kListGap;
    p.list = QRect(column, listTop, columnWidth, h - listTop - kListBottom - underRoom);
    if (dock == TDockSide::UnderList)
        p.dock = QRect(column, p.list.bottom() + 1 + kListGap, columnWidth, kDockLeast.height());
    else if (dock == TDockSide::BesideList)
        p.dock = QRect(w + kGap, kBarsHeight, fullWidth - w - kGap, h - kBarsHeight - kListBottom);
    p.frontButtons = p.front.right() + 1 - kButtonRowWidth;
    p.rearButtons = p.rear.right() + 1 - kRearOverhang - kButtonRowWidth;
    p.switchButton = p.front.right() + 1 + 12;
    p.mapButton = p.switchButton + 34;
    p.message = p.mapButton + 38;
    p.messageWidth = std::max(0, p.rearButtons - 4 - p.message);
    return p;
}

QList<QRect> ChannelPlaces(const TWindowPlaces& places, int count)
{
    QList<QRect> out;
    if (count <= 0) return out;
    out.append(places.front);
    if (count == 1) return out;
    if (count == 2) {
        out.append(places.rear);
        return out;
    }
    const int tiles = count - 1;
    const int columns = tiles <= 4 ? 2 : 3;
    const int rows = (tiles + columns - 1) / columns;
    const QRect& area = places.rear;
    // Cells of the grid, each picture as large as its cell allows at the rear view's aspect.
    const double cellW = double(area.width()) / columns, cellH = double(area.height()) / rows;
    const double scale = std::min(cellW / kRearWidth, cellH / kRearHeight);
    const int w = static_cast<int>(kRearWidth * scale), h = static_cast<int>(kRearHeight * scale);
    // The grid is centred in the rear view's place.
    const int left = area.x() + (area.width() - columns * w) / 2;
    const int top = area.y() + (area.height() - rows * h) / 2;
    for (int i = 0; i < tiles; ++i) out.append(QRect(left + (i % columns) * w, top + (i / columns) * h, w, h));
    return out;
}

TWindowLayout::TWindowLayout(QWidget* client, const TWindowRegions& regions) : QLayout(client), m_r(regions)
{
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {m_r.taskBar, m_r.topBar, m_r.front, m_r.rear, m_r.control, m_r.list}) {
        addChildWidget(w);
        m_items.append(new QWidgetItem(w));
    }
}

TWindowLayout::~TWindowLayout() { qDeleteAll(m_items); }

void TWindowLayout::SetSwapped(bool swapped)
{
    m_swapped = swapped;
    setGeometry(geometry());
}

void TWindowLayout::SetChannelViews(const QList<QWidget*>& views)
{
    m_channelViews = views;
    setGeometry(geometry());
}

void TWindowLayout::SetFullView(QWidget* view)
{
    m_fullView = view;
    setGeometry(geometry());
}

void TWindowLayout::SetDock(QWidget* panel, TDockSide side)
{
    m_dock = side == TDockSide::None ? nullptr : panel;
    m_dockSide = m_dock ? side : TDockSide::None;
    if (m_dock) m_dock->installEventFilter(this);
    invalidate();
    if (QWidget* client = parentWidget()) {
        // The window grows to hold the panel: its least size follows this layout's.
        if (client->layout() == this) activate();
        if (QWidget* window = client->window(); window->layout()) window->layout()->activate();
    }
}

TDockSide TWindowLayout::DockShown() const
{
    return m_dock && !m_dock->isHidden() && m_dock->parentWidget() == parentWidget() ? m_dockSide : TDockSide::None;
}

bool TWindowLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The map's panel shown or hidden: the regions make room for it or take it back.
    if (watched == m_dock && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        QMetaObject::invokeMethod(
            this, [this] { SetDock(m_dock, m_dockSide); }, Qt::QueuedConnection);
    return QLayout::eventFilter(watched, event);
}

void TWindowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* TWindowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* TWindowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void TWindowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_fullView) {
        m_fullView->setGeometry(rect);
        const int width = std::clamp(rect.width() / 2, kFrontWidth, rect.width());
        m_r.control->setGeometry(rect.x() + (rect.width() - width) / 2,
                                 rect.bottom() + 1 - kControlHeight - kFullViewMargin, width, kControlHeight);
        if (QWidget* exit = m_r.exitFullView)
            exit->move(rect.right() + 1 - exit->width() - kFullViewMargin, rect.y() + kFullViewMargin);
        return;
    }
    const TDockSide dock = DockShown();
    const TWindowPlaces p = WindowPlaces(rect.size(), dock);
    if (dock != TDockSide::None) m_dock->setGeometry(p.dock);
    m_r.taskBar->setGeometry(p.taskBar);
    m_r.topBar->setGeometry(p.topBar);
    if (m_channelViews.isEmpty()) {
        m_r.front->setGeometry(m_swapped ? p.rear : p.front);
        m_r.rear->setGeometry(m_swapped ? p.front : p.rear);
    } else {
        const QList<QRect> places = ChannelPlaces(p, static_cast<int>(m_channelViews.size()));
        for (int i = 0; i < m_channelViews.size(); ++i) m_channelViews[i]->setGeometry(places[i]);
    }
    m_r.control->setGeometry(p.control);
    m_r.list->setGeometry(p.list);
    const auto moveX = [](QWidget* w, int x) {
        if (w) w->move(x, w->y());
    };
    moveX(m_r.frontButtons, m_swapped ? p.rearButtons : p.frontButtons);
    moveX(m_r.rearButtons, m_swapped ? p.frontButtons : p.rearButtons);
    moveX(m_r.switchButton, p.switchButton);
    moveX(m_r.mapButton, p.mapButton);
    if (m_r.message) m_r.message->setGeometry(p.message, m_r.message->y(), p.messageWidth, m_r.message->height());
}

}  // namespace vistrak
