/*
 * Turns an image index into a button icon: the index is looked up in a fixed table, and the name
 * found there gives an SVG path in the compiled-in resources.
 */
#include "ImageButton.h"

#include <QIcon>

// The pictures are compiled into this static library; register them once.
static void InitIconResources()
{
    // The static's initializer runs on the first call alone, so later buttons skip the
    // registration.
    static const bool done = [] {
        // This macro has to be used outside any namespace, which is why the function is global.
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace vistrak {

namespace {
struct IconEntry {
    int index;
    const char* name;
};
// Picture of each image index used by the window's buttons.
constexpr IconEntry kIcons[] = {
    {0, "config"},      {1, "previous"},  {2, "next"},
    {3, "play"},        {4, "pause"},     {5, "stop"},
    {6, "language"},    {7, "bright"},    {8, "sound-on"},
    {9, "sound-off"},   {10, "switch"},   {11, "map"},
    {12, "save"},       {13, "images"},   {14, "flip-h"},
    {15, "flip-v"},     {16, "zoom"},     {17, "zoom-on"},
    {18, "full"},       {19, "minimize"}, {20, "close"},
    {21, "folder"},     {22, "exit"},     {23, "maximize"},
    {24, "restore"},    {25, "dock"},     {40, "event-previous"},
    {41, "event-next"},
};
}  // namespace

TImageButton::TImageButton(QWidget* parent, int imageIndex) : QToolButton(parent)
{
    InitIconResources();
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setImageIndex(imageIndex);
}

QString TImageButton::IconPath(int imageIndex)
{
    for (const IconEntry& e : kIcons)
        if (e.index == imageIndex) return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(e.name));
    // An index without an entry, such as the default -1 or 30, gives an empty path, and
    // setImageIndex then clears the icon.
    return {};
}

void TImageButton::setImageIndex(int index)
{
    m_imageIndex = index;
    const QString path = IconPath(index);
    setIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

}  // namespace vistrak
