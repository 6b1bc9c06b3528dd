#pragma once
// A short text centred over a panel (a video view, the G-sensor graph), drawn above
// whatever the panel shows and kept centred when the panel changes size.
#include <QLabel>

namespace vistrak {

class TViewNotice : public QLabel {
    Q_OBJECT
public:
    TViewNotice(QWidget* panel, const QString& objectName);
    // Shows the text centred over the panel, above its other children.
    void ShowText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();
};

}  // namespace vistrak
