#pragma once
// Where the two views sit: one view filling the screen (full view) and back,
// and swapping the places of the front and rear views. The players keep drawing
// into their own views, so each picture moves with its view.
#include "PlaybackState.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace vistrak {

class TImageButton;

struct TViewLayoutWidgets {
    QWidget* frmMain = nullptr;
    QWidget* pnlTaskBar = nullptr;
    QWidget* pnlTop = nullptr;
    QWidget* pnlFront = nullptr;
    QWidget* pnlRear = nullptr;
    QWidget* pnlBox = nullptr;
    QWidget* pnlControl = nullptr;
    QWidget* Panel9 = nullptr;
    TImageButton* btnMaxFront = nullptr;
    TImageButton* btnMaxRear = nullptr;
    TImageButton* btnSwitch = nullptr;
    QWidget* pnlButtonFront = nullptr;
    QWidget* pnlButtonRear = nullptr;
    QWidget* lblFullViewHint = nullptr;  // how to leave the full view, shown for a few seconds
};

class TViewLayoutController : public QObject {
    Q_OBJECT
public:
    TViewLayoutController(const TViewLayoutWidgets& widgets, TPlayers& players, QObject* parent = nullptr);

    // The designed places of the front and rear views, and the full view's (the
    // screen), as the window shows them first.
    void SetPlaces(const QRect& front, const QRect& rear, const QRect& fullView);
    bool MaxView() const { return gblMaxView; }  // a view fills the screen
    bool Swapped() const { return gblSwitch; }   // the views have changed places
    QRect FrontRect() const { return FFrontRect; }
    QRect RearRect() const { return FRearRect; }
    QRect FullViewRect() const { return FFrontMaxRect; }

    void btnMaxFrontClick();
    void btnMaxRearClick();
    // Code "0": the front view fills the screen; "2": the rear view.
    void ShowMaxView(const QString& code);
    void RestoreNormalView();
    // Double click on either view: the full view of that view, or back from it.
    void pnlFrontDblClick(QWidget* view = nullptr);
    // F: the full view of the view at the front place, or back from it.
    void FullViewKey();
    void btnSwitchClick();
    // Esc: leave the full view, then clear both players' filter texts.
    void EscapeKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Client() const { return m_w.pnlFront->parentWidget(); }

    TViewLayoutWidgets m_w;
    bool gblMaxView = false;
    bool gblSwitch = false;
    QRect FFrontRect, FRearRect, FFrontMaxRect;
    TPlayers& m_players;
    // The window's normal frame, kept while a view fills the screen.
    QSize m_minSize, m_maxSize;
    QRect m_clientRect;
    QRect m_windowRect;  // the window's place on the screen before the full view
    QTimer* m_hintTimer = nullptr;
};

}  // namespace vistrak
