#pragma once
// Picture adjustments of both channels through the players' video filters:
// brightness, saturation and hue, horizontal and vertical flips, and the zoom into
// a third of a picture that follows the mouse.
#include "PlaybackState.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

class QSlider;

namespace vistrak {

class TImageButton;

struct TPictureWidgets {
    QSlider* trkBright = nullptr;  // -100..100
    QSlider* trkSat = nullptr;
    QSlider* trkHue = nullptr;
    TImageButton* btnReset = nullptr;
    TImageButton* btnBright = nullptr;
    QWidget* pnlBright = nullptr;
    TImageButton* btnFlipFrontHorrizon = nullptr;
    TImageButton* btnFlipRearHorrizon = nullptr;
    TImageButton* btnFlipVerticalFront = nullptr;
    TImageButton* btnFlipVerticalRear = nullptr;
    TImageButton* btnZoomFront = nullptr;  // image 16: zoom off, 17: zoom on
    TImageButton* btnZoomRear = nullptr;
    QWidget* pnlFront = nullptr;
    QWidget* pnlRear = nullptr;
    // The views of a set's other channels (channels 2 to 5), and the channel
    // in the large view: while one of those is large, the front's flip and
    // zoom buttons work on it.
    std::array<QWidget*, kExtraSlots> pnlExtra{};
    std::function<int()> largeChannel;
};

// The window's last values sent (32-bit floats).
class TPictureController : public QObject {
    Q_OBJECT
public:
    // The saturation slider is put at its neutral position 10 before anything is sent.
    TPictureController(const TPictureWidgets& widgets, TPlayers& players, QObject* parent = nullptr);

    // The picture adjustments as the sliders set them.
    float Brightness() const { return FBrightness; }
    float Saturation() const { return FSaturation; }
    float Hue() const { return FHue; }

    void ApplyPictureAdjustments();
    void btnResetClick();
    void btnBrightClick();
    void btnFlipFrontHorrizonClick() { FlipHorizontal(0); }
    void btnFlipRearHorrizonClick() { FlipHorizontal(1); }
    void btnFlipVerticalFrontClick() { FlipVertical(0); }
    void btnFlipVerticalRearClick() { FlipVertical(1); }
    void btnZoomFrontClick() { ZoomClick(0); }
    void btnZoomRearClick() { ZoomClick(1); }
    // Pointer at (x, y) in a channel's view, and a button pressed over it.
    void ViewMouseMove(int channel, int x, int y);
    void ViewMouseDown(int channel, Qt::MouseButton button);

    // The flip state of each channel (a zoom keeps it for after the zoom).
    bool FlippedFront() const { return m_flipped[0]; }
    bool FlippedRear() const { return m_flipped[1]; }
    bool Flipped(int channel) const { return m_flipped[static_cast<size_t>(channel)]; }

signals:
    // A zoom starts: the pointer is to move by this distance onto the part shown.
    void PointerJump(QPoint by);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<bool, TPlayers::kChannels> m_flipped{};
    // The channel the front's buttons work on (button side 0), or the rear (side 1).
    int Target(int side) const;
    void FlipHorizontal(int side);
    void FlipVertical(int side);
    void ZoomClick(int side);
    // The zoom button of a channel's zoom: the rear's, or the front's for the
    // channel it zooms; none for another channel.
    TImageButton* ZoomButton(int channel) const;
    int m_frontZoom = 0;  // the channel the front's zoom button zooms

    TPictureWidgets m_w;
    float FBrightness = 0, FSaturation = 1, FHue = 0;
    TPlayers& m_players;
};

}  // namespace vistrak
