#pragma once
// One look for every window, dialog and menu of the program: Qt's Fusion style
// with one dark palette, set on the application. Windows may add colours of their
// own only on their own controls (never on a selector that reaches the dialogs
// they own), so message boxes, file dialogs and menus keep the palette's contrast.
#include <QColor>
#include <QPalette>

class QApplication;

namespace vistrak {

// The dark palette: light text on dark grey, a blue highlight.
QPalette ProgramPalette();

// Sets the Fusion style and ProgramPalette() on the application.
void ApplyProgramLook(QApplication& app);

// Contrast ratio of two colours as the accessibility guidelines define it
// (relative luminance, 1.0 .. 21.0).
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace vistrak
