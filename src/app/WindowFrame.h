#pragma once
// What a window manager's frame would give the borderless main window: resizing by
// its border, maximizing and back (the title bar's button or a double click on the
// bar), and its size and place kept in the settings for the next start. With a
// window manager the moves and resizes are handed to it; without one the window
// does them itself.
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

namespace vistrak {

class TImageButton;
class TIniFile;

class TWindowFrame : public QObject {
    Q_OBJECT
public:
    // `border` is the width of the window's edge that resizes it.
    TWindowFrame(QWidget* window, QWidget* titleBar, TImageButton* maximizeButton, int border);

    bool Maximized() const { return m_maximized; }
    void SetMaximized(bool on);
    void ToggleMaximized() { SetMaximized(!m_maximized); }
    // The place the window returns to from maximized (its place now otherwise).
    QRect NormalGeometry() const;

    // [WINDOW] LEFT, TOP, WIDTH, HEIGHT, MAXIMIZED.
    void ReadPlace(const TIniFile& ini);
    void WritePlace(TIniFile& ini) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges EdgesAt(QPoint pos) const;
    void ShowMaximizeButton();

    QWidget* m_window;
    QWidget* m_titleBar;
    TImageButton* m_maximize;
    int m_border;
    bool m_maximized = false;
    QRect m_normal;        // the place before maximizing
    Qt::Edges m_resizing;  // edges dragged without a window manager
    QPoint m_pressAt;      // global
    QRect m_pressGeometry;
};

}  // namespace vistrak
