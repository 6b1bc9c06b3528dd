#pragma once
// Texts sent to the players' video filters: picture adjustments through the
// "hue" filter and the zoom crop that follows the mouse.
#include <QPoint>
#include <QString>

namespace vistrak {

// A 32-bit float value as filter text: the value widened, rounded to 15
// significant digits (halves away from zero), plain decimal with a point,
// trailing zeros dropped ("0.100000001490116" for 0.1f, "-2", "0").
QString FloatText(float value);

// Slider positions (-100..100) to the stored adjustment values.
float BrightnessOf(int trkBrightPosition);  // position / 10
float SaturationOf(int trkSatPosition);     // position / 10; 10 is neutral
float HueOf(int trkHuePosition);            // position / 100 * pi radians

// "hue=b=" followed by the brightness text.
QString BrightnessFilterText(float brightness);

// Top-left corner of the zoomed third for a pointer at (x, y) in a view:
// channel 0 (front) Trunc((x - 131) * 2.44), Trunc((y - 73) * 2.44);
// channel 1 (rear) Trunc((x - 91) * 2.34), Trunc((y - 51) * 2.34).
QPoint ZoomCropOrigin(int channel, int x, int y);
// "crop=1/3*in_w:1/3*in_h:CX:CY".
QString ZoomCropText(QPoint origin);

// How far the zoom button moves the mouse pointer to bring it over the view.
QPoint ZoomPointerJump(int channel);

}  // namespace vistrak
