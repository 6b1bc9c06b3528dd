/*
 * Builds one dark palette and puts it on the application together with the Fusion style, then
 * gives the same palette to the tooltips. Separately, it measures how far two colours stand apart:
 * the 8-bit channels are made linear, weighted into a luminance, and the two luminances are
 * divided. Nothing here keeps state between calls.
 */
#include "ProgramLook.h"

#include <QApplication>
#include <QStyleFactory>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace vistrak {

QPalette ProgramPalette()
{
    const QColor window(0x23, 0x26, 0x2c);
    const QColor base(0x16, 0x19, 0x1e);
    const QColor alternate(0x1d, 0x21, 0x27);
    const QColor text(0xe8, 0xec, 0xf2);
    const QColor disabledText(0x7d, 0x84, 0x90);
    const QColor button(0x2e, 0x33, 0x3b);
    const QColor highlight(0x2f, 0x6f, 0xb3);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, QColor(0x30, 0x35, 0x3e));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    p.setColor(QPalette::Light, QColor(0x4a, 0x50, 0x5a));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3f, 0x48));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x2e, 0x35));
    p.setColor(QPalette::Dark, QColor(0x12, 0x14, 0x18));
    p.setColor(QPalette::Shadow, QColor(0x05, 0x06, 0x08));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb8, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xb3, 0x9d, 0xff));
    // setColor without a group fills all the groups, so the Disabled entries must come after the
    // general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x3a, 0x3f, 0x48));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

void ApplyProgramLook(QApplication& app)
{
    // create returns null when the style is not available, and the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    const QPalette palette = ProgramPalette();
    app.setPalette(palette);
    QToolTip::setPalette(palette);
}

namespace {
double Channel(int value)
{
    const double c = value / 255.0;
    // Near black the curve is a straight line: 10 / 255 = 0.0392 is divided by 12.92, while 11 /
    // 255 = 0.0431 goes through the power.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const QColor& c)
{
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}
}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the argument order does not matter: white and black give
    // 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vistrak
