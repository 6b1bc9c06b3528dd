#pragma once
// Where the two views sit: one view filling the screen (full view) and back,
// and swapping the places of the front and rear views. The window's layout places
// them; this controller tells it which view goes where. The players keep drawing
// into their own views, so each picture moves with its view.
#include "PlaybackState.h"
#include "WindowLayout.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <array>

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
    QWidget* lblFullViewHint = nullptr;       // how to leave the full view, shown for a few seconds
    TWindowLayout* windowLayout = nullptr;    // places the regions of the client area
    TImageButton* btnExitFullView = nullptr;  // leaves the full view; shown with the controls
    // The views of a recording set's other channels (channels 2 to 5), hidden
    // while a recording of one or two channels plays.
    std::array<QWidget*, kExtraSlots> extraViews{};
};

class TViewLayoutController : public QObject {
    Q_OBJECT
public:
    TViewLayoutController(const TViewLayoutWidgets& widgets, TPlayers& players, QObject* parent = nullptr);

    bool MaxView() const { return gblMaxView; }  // a view fills the screen
    // The controls over the full view: shown by a move of the pointer over it,
    // hidden after kControlsShownMs without one.
    bool FullViewControlsShown() const { return m_controlsShown; }
    static constexpr int kControlsShownMs = 2000;
    bool Swapped() const { return gblSwitch; }  // the views have changed places
    // The places of the front and rear views in the window as it is now, and the
    // full view's (the screen).
    QRect FrontRect() const { return m_w.windowLayout->Places().front; }
    QRect RearRect() const { return m_w.windowLayout->Places().rear; }
    QRect FullViewRect() const;

    void btnMaxFrontClick();
    void btnMaxRearClick();
    // Code "0": the front view fills the screen; "2": the rear view.
    void ShowMaxView(const QString& code);
    void RestoreNormalView();
    // Double click on either view: the full view of that view, or back from it.
    void pnlFrontDblClick(QWidget* view = nullptr);
    // F: the full view of the view at the front place, or back from it.
    void FullViewKey();
    // Without other channels: the front and rear views change places. With them:
    // the next channel becomes the large one.
    void btnSwitchClick();
    // The channels the playing recording shows: front, rear when it has one, and
    // the set's other channels (ExtraFilesOf) where a file is given. Any other
    // channel than front and rear shows as one large view and the others small.
    void ShowChannels(bool rear, const std::array<QString, kExtraSlots>& extra);
    // Channels shown, in their order (0 front, 1 rear, 2 to 5 the others), and the large one.
    const QList<int>& Channels() const { return m_channels; }
    int LargeChannel() const { return m_large; }
    // The channel becomes the large view (when it is shown among three or more).
    void MakeLarge(int channel);
    // Keys 1 to 6: the n-th channel shown becomes the large view.
    void ChannelKey(int n);
    // Esc: leave the full view, then clear both players' filter texts.
    void EscapeKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Client() const { return m_w.pnlFront->parentWidget(); }
    QWidget* ViewOf(int channel) const;
    // Channels other than front and rear show (the views are placed by channel).
    bool ManyChannels() const { return m_channels != QList<int>{0, 1}; }
    int ChannelOf(const QObject* view) const;  // -1 for none of the channel views
    void PlaceChannels();
    // One view fills the screen.
    void ShowFullViewOf(QWidget* big);
    // Whether the panel's view shows its picture for a close look.
    static void SetFullDetail(QWidget* panel, bool on);

    TViewLayoutWidgets m_w;
    bool gblMaxView = false;
    bool gblSwitch = false;
    TPlayers& m_players;
    // The window's normal frame, kept while a view fills the screen.
    QMargins m_margins;
    QRect m_windowRect;  // the window's place on the screen before the full view
    bool m_wasMaximized = false;
    QTimer* m_hintTimer = nullptr;
    QTimer* m_controlsTimer = nullptr;
    bool m_controlsShown = false;
    QList<int> m_channels{0, 1};
    int m_large = 0;
    void ShowFullViewControls();
    void ControlsTimeUp();
    void HideFullViewControls();
};

}  // namespace vistrak
