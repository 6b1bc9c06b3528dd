#pragma once
// The places of the main window's regions in its client area: the two bars on top,
// the front view with the control panel under it, and the rear view with the list
// under it. The views grow together, keeping their pictures' aspect, as far as the
// client area allows; the control panel and the list take what is left. At the
// designed client size (1190 x 610) every region sits at its designed place.
#include <QLayout>
#include <QList>
#include <QRect>

namespace vistrak {

inline constexpr QSize kDesignedClientSize(1190, 610);

struct TWindowPlaces {
    QRect taskBar, topBar;
    QRect front, rear;  // the views' places, before any swap
    QRect control, list;
    QRect dock;  // the map's panel; empty without one
    // Left edges, in the top bar, of the front and rear views' button rows, the
    // switch and map buttons and the message; the message's width.
    int frontButtons = 0, rearButtons = 0, switchButton = 0, mapButton = 0, message = 0, messageWidth = 0;
};

// Where a panel of the map goes: none, in a column beside the list (and the rear
// view), or under the list. The panel's least size is the map window's.
enum class TDockSide { None, BesideList, UnderList };
inline constexpr QSize kDockLeast(552, 350);

TWindowPlaces WindowPlaces(QSize client, TDockSide dock = TDockSide::None);

// The places of the views of a recording of `count` channels: the first (the large
// view) at the front view's place, the others side by side in a grid over the rear
// view's place, each keeping the rear view's aspect. For one or two channels they
// are the front and rear views' places.
QList<QRect> ChannelPlaces(const TWindowPlaces& places, int count);
// The least client size that holds the regions and the map's panel.
QSize LeastClientSize(TDockSide dock);

struct TWindowRegions {
    QWidget* taskBar = nullptr;
    QWidget* topBar = nullptr;
    QWidget* front = nullptr;
    QWidget* rear = nullptr;
    QWidget* control = nullptr;
    QWidget* list = nullptr;
    // In the top bar.
    QWidget* frontButtons = nullptr;
    QWidget* rearButtons = nullptr;
    QWidget* switchButton = nullptr;
    QWidget* mapButton = nullptr;
    QWidget* message = nullptr;
    // Over the full view: the exit button (a child of the client area).
    QWidget* exitFullView = nullptr;
};

class TWindowLayout : public QLayout {
    Q_OBJECT
public:
    TWindowLayout(QWidget* client, const TWindowRegions& regions);
    ~TWindowLayout() override;

    // The places for the client area as it is now.
    TWindowPlaces Places() const { return WindowPlaces(geometry().size(), DockShown()); }
    // A panel of the map at `side` (nullptr or None: no panel). It takes its room
    // while it is shown; the window's least size grows with it.
    void SetDock(QWidget* panel, TDockSide side);
    // The views change places (and their button rows with them).
    void SetSwapped(bool swapped);
    // The views of a recording with channels other than front and rear, the large
    // one first (ChannelPlaces); none: the front and rear views as usual.
    void SetChannelViews(const QList<QWidget*>& views);
    // One view fills the client area (nullptr: back to the regions). Over it, the
    // control panel sits centred at the bottom and the exit button at the top
    // right; whoever shows the full view shows and hides them.
    void SetFullView(QWidget* view);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override { return LeastClientSize(DockShown()); }
    QSize minimumSize() const override { return LeastClientSize(DockShown()); }
    void setGeometry(const QRect& rect) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDockSide DockShown() const;

    TWindowRegions m_r;
    QWidget* m_dock = nullptr;
    TDockSide m_dockSide = TDockSide::None;
    QList<QLayoutItem*> m_items;
    bool m_swapped = false;
    QWidget* m_fullView = nullptr;
    QList<QWidget*> m_channelViews;
};

}  // namespace vistrak
