/*
 * Turns slider moves, button clicks and mouse events over the channel views into video filter
 * changes on the players. Sliders act on every channel, while the flip and zoom buttons act on
 * one, which for the front's buttons depends on the channel in the large view at the time of the
 * click. Zoom runs over several events: a click arms it, pointer moves set the crop, and a second
 * click or a right press ends it. The image index of the zoom button is itself the on/off state.
 * Brightness, horizontal flip and zoom all go through SetVideoFilters of the same player.
 */
#include "Picture.h"

#include "FilterTexts.h"
#include "ImageButton.h"

#include <QMouseEvent>
#include <QSlider>

namespace vistrak {

TPictureController::TPictureController(const TPictureWidgets& widgets, TPlayers& players, QObject* parent)
    : QObject(parent), m_w(widgets), m_players(players)
{
    // Set before the connections below, so this change does not run ApplyPictureAdjustments.
    m_w.trkSat->setValue(10);  // neutral: the first change of any slider keeps the colours
    for (QSlider* s : {m_w.trkBright, m_w.trkSat, m_w.trkHue})
        connect(s, &QSlider::valueChanged, this, &TPictureController::ApplyPictureAdjustments);
    connect(m_w.btnReset, &QToolButton::clicked, this, &TPictureController::btnResetClick);
    connect(m_w.btnBright, &QToolButton::clicked, this, &TPictureController::btnBrightClick);
    connect(m_w.btnFlipFrontHorrizon, &QToolButton::clicked, this, &TPictureController::btnFlipFrontHorrizonClick);
    connect(m_w.btnFlipRearHorrizon, &QToolButton::clicked, this, &TPictureController::btnFlipRearHorrizonClick);
    connect(m_w.btnFlipVerticalFront, &QToolButton::clicked, this, &TPictureController::btnFlipVerticalFrontClick);
    connect(m_w.btnFlipVerticalRear, &QToolButton::clicked, this, &TPictureController::btnFlipVerticalRearClick);
    connect(m_w.btnZoomFront, &QToolButton::clicked, this, &TPictureController::btnZoomFrontClick);
    connect(m_w.btnZoomRear, &QToolButton::clicked, this, &TPictureController::btnZoomRearClick);
    for (QWidget* view : {m_w.pnlFront, m_w.pnlRear}) {
        // Without tracking, move events come only while a button is held, and the zoom must follow
        // a free pointer.
        view->setMouseTracking(true);
        view->installEventFilter(this);
    }
    for (QWidget* view : m_w.pnlExtra) {
        if (!view) continue;
        view->setMouseTracking(true);
        view->installEventFilter(this);
    }
}

// Reads all three sliders afresh whichever one moved, so the stored values match the sliders after
// each call.
void TPictureController::ApplyPictureAdjustments()
{
    FBrightness = BrightnessOf(m_w.trkBright->value());
    FSaturation = SaturationOf(m_w.trkSat->value());
    FHue = HueOf(m_w.trkHue->value());
    const QString filter = BrightnessFilterText(FBrightness);
    const QString s = FloatText(FSaturation), h = FloatText(FHue);
    // Every channel's picture, the set's other channels too.
    for (int c = 0; c < TPlayers::kChannels; ++c) {
        TFFPlayer& player = m_players.ThePlayer(c);
        player.SetVideoFilters(filter);
        player.SendVideoFilterCommand("hue", "s", s, 0);
        player.SendVideoFilterCommand("hue", "H", h, 0);
    }
}

void TPictureController::btnResetClick()
{
    // Nothing is sent from here directly: a slider that really changes emits valueChanged, which
    // applies the adjustments. With the sliders already at 0, 10 and 0 no player is touched.
    m_w.trkBright->setValue(0);
    m_w.trkSat->setValue(10);
    m_w.trkHue->setValue(0);
}

void TPictureController::btnBrightClick() { m_w.pnlBright->setVisible(!m_w.pnlBright->isVisible()); }

int TPictureController::Target(int side) const
{
    if (side == 1) return 1;
    const int large = m_w.largeChannel ? m_w.largeChannel() : 0;
    // Large channel 3 gives 3; large channel 0 or 1, or no callback, gives the front, 0.
    return large >= 2 && large < TPlayers::kChannels ? large : 0;
}

TImageButton* TPictureController::ZoomButton(int channel) const
{
    if (channel == 1) return m_w.btnZoomRear;
    // Compares with the channel remembered when zoom was armed, not with the one now large.
    return channel == m_frontZoom ? m_w.btnZoomFront : nullptr;
}

void TPictureController::FlipHorizontal(int side)
{
    const int channel = Target(side);
    // The flag belongs to the channel, so a flipped channel stays marked when another becomes
    // large.
    bool& flag = m_flipped[static_cast<size_t>(channel)];
    TFFPlayer& player = m_players.ThePlayer(channel);
    if (flag) {
        player.SetVideoFilters(QString());
        flag = false;
    } else {
        player.SetVideoFilters(QStringLiteral("hflip"));
        flag = true;
    }
}

void TPictureController::FlipVertical(int side)
{
    TFFPlayer& player = m_players.ThePlayer(Target(side));
    // The player holds this state itself; m_flipped covers the horizontal flip only.
    player.SetVerticalFlip(!player.VerticalFlip());
}

void TPictureController::ZoomClick(int side)
{
    TImageButton* button = side == 1 ? m_w.btnZoomRear : m_w.btnZoomFront;
    if (button->imageIndex() == 16) {
        // The front's button zooms the channel in the large view, at the front view's place.
        if (side == 0) m_frontZoom = Target(0);
        // Set before the signal, so a pointer move that a receiver causes already finds zoom on.
        // The crop itself is first sent by ViewMouseMove.
        button->setImageIndex(17);
        emit PointerJump(ZoomPointerJump(side));
    } else {
        button->setImageIndex(16);
        // Clears the remembered channel: armed with 3 large and clicked off with 0 large, it still
        // resets 3.
        m_players.ThePlayer(side == 1 ? 1 : m_frontZoom).SetVideoFilters(QString());
    }
}

void TPictureController::ViewMouseMove(int channel, int x, int y)
{
    TImageButton* zoom = ZoomButton(channel);
    if (!zoom || zoom->imageIndex() != 17) return;
    // The crop follows the pointer as over the view of the button's side.
    m_players.ThePlayer(channel).SetVideoFilters(ZoomCropText(ZoomCropOrigin(channel == 1 ? 1 : 0, x, y)));
}

void TPictureController::ViewMouseDown(int channel, Qt::MouseButton button)
{
    TImageButton* zoom = ZoomButton(channel);
    if (button != Qt::RightButton || !zoom || zoom->imageIndex() != 17) return;
    m_players.ThePlayer(channel).SetVideoFilters(QString());
    zoom->setImageIndex(16);
}

bool TPictureController::eventFilter(QObject* watched, QEvent* event)
{
    int channel = watched == m_w.pnlRear ? 1 : watched == m_w.pnlFront ? 0 : -1;
    // Skipped once the front or rear matched; slot 1 gives channel 3.
    for (int slot = 0; slot < kExtraSlots && channel < 0; ++slot)
        if (watched && watched == m_w.pnlExtra[static_cast<size_t>(slot)]) channel = 2 + slot;
    if (channel >= 0) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            ViewMouseMove(channel, p.x(), p.y());
        } else if (event->type() == QEvent::MouseButtonPress) {
            ViewMouseDown(channel, static_cast<QMouseEvent*>(event)->button());
        }
    }
    // The event is only observed, so the view still gets it.
    return QObject::eventFilter(watched, event);
}

}  // namespace vistrak
