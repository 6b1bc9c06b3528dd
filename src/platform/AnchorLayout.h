#pragma once
// A layout that keeps each control at its designed place relative to the edges it
// is anchored to. A control anchored left and right stretches as its panel widens;
// one anchored right only keeps its distance to the right edge; likewise for top
// and bottom. At the panel's designed size every control sits exactly where it was
// placed, and the designed size is the panel's minimum.
#include <QLayout>
#include <QList>
#include <QRect>

namespace vistrak {

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Where a control designed at `designed` in a panel of size `designedPanel` sits
// in a panel of rect `panel`.
QRect AnchoredRect(const QRect& designed, int anchors, QSize designedPanel, const QRect& panel);

class TAnchorLayout : public QLayout {
public:
    // The panel's designed size is its size now; its controls are placed already.
    explicit TAnchorLayout(QWidget* panel);
    ~TAnchorLayout() override;

    // Anchors `w` (a child of the panel) at its present place.
    void Anchor(QWidget* w, int anchors);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override { return m_designed; }
    QSize minimumSize() const override { return m_designed; }
    void setGeometry(const QRect& rect) override;

private:
    struct Item {
        QLayoutItem* item;
        QRect designed;
        int anchors;
    };
    QSize m_designed;
    QList<Item> m_items;
};

}  // namespace vistrak
