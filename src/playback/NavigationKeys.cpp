/*
 * Holds the two fixed tables behind the navigation keys and the help panel, and the search that
 * matches a key press to a row. The tables are independent: a new key needs a row in kKeys to work
 * and one in kHelpRows to be listed.
 */
#include "NavigationKeys.h"

namespace vistrak {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// The keypad flag is left out, so masking with this drops it before the comparison.
constexpr Qt::KeyboardModifiers kChecked = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

using A = TNavAction;
using M = TModifierMatch;

// No two rows accept the same press, so their order does not affect the search. Keep it so: the
// first match wins. Minus and underscore, like plus and equal, have a row each because Shift can
// change the key code that arrives.
const TNavKey kKeys[] = {
    {Qt::Key_Comma, kNone, M::Exact, A::FrameBack, 0, true},
    {Qt::Key_Period, kNone, M::Exact, A::FrameForward, 0, true},
    {Qt::Key_Left, kNone, M::Exact, A::SeekBy, -5, true},
    {Qt::Key_Right, kNone, M::Exact, A::SeekBy, 5, true},
    {Qt::Key_Left, kShift, M::Exact, A::SeekBy, -1, true},
    {Qt::Key_Right, kShift, M::Exact, A::SeekBy, 1, true},
    {Qt::Key_Left, kCtrl, M::Exact, A::SeekBy, -30, true},
    {Qt::Key_Right, kCtrl, M::Exact, A::SeekBy, 30, true},
    {Qt::Key_Home, kNone, M::Exact, A::GoToStart, 0, false},
    {Qt::Key_End, kNone, M::Exact, A::GoToEnd, 0, false},
    {Qt::Key_PageUp, kNone, M::Exact, A::PreviousRecording, 0, false},
    {Qt::Key_PageDown, kNone, M::Exact, A::NextRecording, 0, false},
    {Qt::Key_Minus, kNone, M::IgnoreShift, A::Slower, 0, false},
    {Qt::Key_Underscore, kNone, M::IgnoreShift, A::Slower, 0, false},
    {Qt::Key_Plus, kNone, M::IgnoreShift, A::Faster, 0, false},
    {Qt::Key_Equal, kNone, M::IgnoreShift, A::Faster, 0, false},
    {Qt::Key_M, kNone, M::Exact, A::ToggleMute, 0, false},
    {Qt::Key_E, kShift, M::Exact, A::PreviousEvent, 0, false},
    {Qt::Key_E, kNone, M::Exact, A::NextEvent, 0, false},
    {Qt::Key_Question, kNone, M::IgnoreShift, A::ToggleHelp, 0, false},
};

// The panel shows the rows in this order, which is not the order of the tags.
const TKeyHelpRow kHelpRows[] = {
    {", / .", 271},
    {"\u2190 / \u2192", 272},
    {"Shift + \u2190 / \u2192", 273},
    {"Ctrl + \u2190 / \u2192", 274},
    {"Home / End", 275},
    {"PgUp / PgDn", 276},
    {"\u2212 / +", 277},
    {"Space", 281},
    {"M", 278},
    {"F", 279},
    {"1 \u2026 6", 295},
    {"Esc", 282},
    {"Enter", 283},
    {"Shift + E / E", 280},
    {"I / O, [ / ]", 284},
    {"S", 285},
    {"?", 286},
};

}  // namespace

std::span<const TNavKey> NavigationKeyTable() { return kKeys; }

std::span<const TKeyHelpRow> KeyHelpRows() { return kHelpRows; }

// The result points into the static table and stays valid; the caller does not own it.
const TNavKey* FindNavigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's keys count as the main keyboard's.
    const Qt::KeyboardModifiers pressed = modifiers & kChecked;
    for (const TNavKey& row : kKeys) {
        if (row.key != key) continue;
        switch (row.match) {
        case M::IgnoreShift:
            // Shift is removed from both sides: "?" pressed with Shift matches its row, while Ctrl
            // with "?" leaves Ctrl over and does not.
            if ((pressed & ~kShift) == (row.modifiers & ~kShift)) return &row;
            break;
        case M::Exact:
            if (pressed == row.modifiers) return &row;
            // Leaves the switch, not the loop: Shift + Left fails the plain Left row and goes on
            // to the row of -1 second.
            break;
        }
    }
    return nullptr;
}

}  // namespace vistrak
