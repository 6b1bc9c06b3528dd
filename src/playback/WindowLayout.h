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
    // Left edges, in the top bar, of the front and rear views' button rows, the
    // switch and map buttons and the message; the message's width.
    int frontButtons = 0, rearButtons = 0, switchButton = 0, mapButton = 0, message = 0, messageWidth = 0;
};

TWindowPlaces WindowPlaces(QSize client);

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
    TWindowPlaces Places() const { return WindowPlaces(geometry().size()); }
    // The views change places (and their button rows with them).
    void SetSwapped(bool swapped);
    // One view fills the client area (nullptr: back to the regions). Over it, the
    // control panel sits centred at the bottom and the exit button at the top
    // right; whoever shows the full view shows and hides them.
    void SetFullView(QWidget* view);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override { return kDesignedClientSize; }
    QSize minimumSize() const override { return kDesignedClientSize; }
    void setGeometry(const QRect& rect) override;

private:
    TWindowRegions m_r;
    QList<QLayoutItem*> m_items;
    bool m_swapped = false;
    QWidget* m_fullView = nullptr;
};

}  // namespace vistrak
