#pragma once
// A panel painted with a vertical two-colour gradient.
#include <QColor>
#include <QFrame>

namespace vistrak {

class TGradientPanel : public QFrame {
    Q_OBJECT
public:
    explicit TGradientPanel(QWidget* parent = nullptr, QColor top = QColor(58, 62, 70),
                            QColor bottom = QColor(28, 30, 35));

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_top, m_bottom;
};

}  // namespace vistrak
