#pragma once
// The window's navigation keys in one table: which key (with which modifiers)
// does what, and the rows of the key-help overlay with their text tags. The
// window's older keys (Space, Esc, Enter, F, and I, O (or [, ]) and S of the
// evidence marks) keep their own handlers and are only listed in the help.
#include <Qt>
#include <span>

namespace vistrak {

enum class TNavAction {
    FrameBack,     // one picture back, both channels, paused
    FrameForward,  // one picture forward, both channels, paused
    SeekBy,        // seconds (signed) from the current position
    GoToStart,
    GoToEnd,
    PreviousRecording,
    NextRecording,
    Slower,
    Faster,
    ToggleMute,
    PreviousEvent,
    NextEvent,
    ToggleHelp,
};

// How a key's modifiers are compared with the table's.
enum class TModifierMatch {
    Exact,        // Shift, Ctrl, Alt and Meta exactly as in the row
    IgnoreShift,  // the key's character may need Shift on some layouts ("?", "+")
};

struct TNavKey {
    int key;                          // Qt::Key
    Qt::KeyboardModifiers modifiers;  // compared as `match` says
    TModifierMatch match;
    TNavAction action;
    int seconds;   // SeekBy: signed seconds; otherwise 0
    bool repeats;  // held down, the key acts again on each auto-repeat
};

std::span<const TNavKey> NavigationKeyTable();

// The row for a key press, or null when the key is not a navigation key.
const TNavKey* FindNavigationKey(int key, Qt::KeyboardModifiers modifiers);

// One line of the key-help overlay: the keys as printed, and the tag of the
// text that says what they do (in the current language).
struct TKeyHelpRow {
    const char* keys;  // UTF-8
    int tag;
};

// Every key of the window in the order the overlay lists them (the navigation
// keys above and the window's other keys: Space, Esc, Enter, I/O and [/], S).
std::span<const TKeyHelpRow> KeyHelpRows();

// Tag of the overlay's title.
inline constexpr int kTagKeyHelpTitle = 270;

}  // namespace vistrak
