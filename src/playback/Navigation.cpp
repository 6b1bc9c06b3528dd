/*
 * Turns a key press into an action on the player, the transport, the sound or the help panel. Key
 * looks the press up in the key table and Do carries out the row found; the two event keys are
 * only announced as signals. Each part in TNavigationParts may be null, and its keys then do
 * nothing but still count as handled.
 */
#include "Navigation.h"

#include "KeyHelpOverlay.h"
#include "Sound.h"
#include "Timeline.h"
#include "Transport.h"

#include <QSlider>

#include <algorithm>

namespace vistrak {

TNavigationController::TNavigationController(const TNavigationParts& parts, TNowPlaying& now, QObject* parent)
    : QObject(parent), m_p(parts), m_now(now)
{
}

bool TNavigationController::Key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const TNavKey* row = FindNavigationKey(key, modifiers);
    if (!row) return false;
    // A held key whose row does not repeat acts once, yet its auto-repeats are still consumed by
    // the return below.
    if (!autoRepeat || row->repeats) Do(*row);
    // They would move the list's or the timeline's own selection as well.
    return true;
}

void TNavigationController::Do(const TNavKey& row)
{
    switch (row.action) {
    case TNavAction::FrameBack: StepFrame(-1); break;
    case TNavAction::FrameForward: StepFrame(1); break;
    case TNavAction::SeekBy: SeekBy(row.seconds); break;
    case TNavAction::GoToStart: GoToStart(); break;
    case TNavAction::GoToEnd: GoToEnd(); break;
    case TNavAction::PreviousRecording:
        if (m_p.transport) m_p.transport->btnPlayBackwardClick();
        break;
    case TNavAction::NextRecording:
        if (m_p.transport) m_p.transport->btnNextFrameClick();
        break;
    case TNavAction::Slower:
        if (m_p.trkSpeed) m_p.trkSpeed->setValue(m_p.trkSpeed->value() - 1);  // the slider keeps its range
        break;
    case TNavAction::Faster:
        if (m_p.trkSpeed) m_p.trkSpeed->setValue(m_p.trkSpeed->value() + 1);
        break;
    case TNavAction::ToggleMute:
        if (m_p.sound) m_p.sound->btnSoundClick();
        break;
    case TNavAction::PreviousEvent: emit PreviousEventAsked(); break;
    case TNavAction::NextEvent: emit NextEventAsked(); break;
    case TNavAction::ToggleHelp:
        if (m_p.help) m_p.help->Toggle();
        break;
    }
}

void TNavigationController::StepFrame(int direction)
{
    if (m_now.HasRecording()) m_now.StepFrame(direction);
}

void TNavigationController::SeekBy(int seconds)
{
    if (!m_now.HasRecording()) return;
    // Widened before the multiplication, so that the microseconds do not overflow an int. At 3 s a
    // jump of -5 s gives -2000000 and is clamped to 0. HasRecording has made sure that the
    // duration is above 0, which clamp needs for its bounds.
    const int64_t target = std::clamp<int64_t>(m_now.Position() + int64_t(seconds) * 1000000, 0, m_now.Duration());
    m_now.Seek(target);
}

void TNavigationController::GoToStart()
{
    if (m_now.HasRecording()) m_now.Seek(0);
}

void TNavigationController::GoToEnd()
{
    // No check for a recording here; the call is left to the timeline controller.
    if (m_p.timeline) m_p.timeline->GoToEnd();
}

}  // namespace vistrak
