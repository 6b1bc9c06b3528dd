#pragma once
// A vertical sound level bar with green, yellow and red bands.
#include <QWidget>

namespace vistrak {

class TLevelBar : public QWidget {
    Q_OBJECT
public:
    explicit TLevelBar(QWidget* parent = nullptr);

    int Maximum() const { return m_max; }
    void SetMaximum(int max);
    int Position() const { return m_pos; }
    void SetPosition(int pos);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_max = 128;
    int m_pos = 0;
};

}  // namespace vistrak
