#include "Timeline.h"

#include "TelemetryDisplay.h"
#include "TelemetryText.h"
#include "TimelineMath.h"
#include "TimelineShade.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace vistrak {

TTimelineController::TTimelineController(const TTimelineWidgets& widgets, TNowPlaying& now, TPlayers& players,
                                         TRecordingList& list, TTelemetryDisplay* display, QObject* parent)
    : QObject(parent), m_w(widgets), m_now(now), m_players(players), m_list(list), m_display(display)
{
    m_shade = new TTimelineShade(m_w.trkBar);
    connect(&m_now, &TNowPlaying::Opened, this, &TTimelineController::playFrontFileOpen);
    connect(&m_now, &TNowPlaying::FollowedOn, this, &TTimelineController::FollowOn);
    connect(&m_now, &TNowPlaying::PositionChanged, this, &TTimelineController::playFrontPosition);
    connect(&m_now, &TNowPlaying::Sought, this, &TTimelineController::Sought);
    // Played again at the end where it was paused: the run goes on as at any end.
    connect(&m_now, &TNowPlaying::PhaseChanged, this, [this](TPlayPhase phase) {
        const bool resumed = phase == TPlayPhase::Playing && m_phase == TPlayPhase::Paused;
        m_phase = phase;
        if (phase == TPlayPhase::Failed) ResetReadouts();  // nothing of the last recording stays
        if (resumed && m_now.PlayFinishedCount() == 0 && m_now.Duration() > 0 &&
            IsNearEnd(m_lastApts, m_now.Duration()) && !FollowOnPending())
            HandleEnd(m_players.playFront.PlayState() == psEnd);
    });
    connect(&m_now, &TNowPlaying::RecordingChanged, this, [this] { m_lastApts = 0; });
    connect(&m_players.playFront, &TFFPlayer::OnEnd, this, &TTimelineController::playFrontEnd);
    connect(m_w.trkBar, &QSlider::valueChanged, this, &TTimelineController::trkBarChange);
    m_w.trkBar->installEventFilter(this);
}

bool TTimelineController::IsPrimaryMouseButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool TTimelineController::UserHoldsTimeline() const
{
    return IsPrimaryMouseButtonDown() && (m_barPressed || m_w.trkBar->hasFocus());
}

int TTimelineController::SelectionEnd() const { return m_shade->SelectionEnd(); }

bool TTimelineController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_w.trkBar) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_barPressed = true;
                m_valueAtPress = m_w.trkBar->value();
                JumpToPoint(mouse->position().toPoint());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_barPressed) {
                m_barPressed = false;
                // The bar's last change is its position at release: one seek, after the
                // bar has handled the release itself.
                QTimer::singleShot(0, this, [this, pressed = m_valueAtPress] {
                    if (m_w.trkBar->value() != pressed) trkBarChange();
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void TTimelineController::JumpToPoint(const QPoint& pos)
{
    QSlider* bar = m_w.trkBar;
    const QStyleOptionSlider opt = SliderStyleOption(bar);
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar);
    if (handle.contains(pos)) return;  // a press on the thumb starts a drag
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, bar);
    const int half = handle.width() / 2;
    const int span = groove.width() - handle.width();
    const int value = QStyle::sliderValueFromPosition(bar->minimum(), bar->maximum(), pos.x() - groove.x() - half, span,
                                                      opt.upsideDown);
    // The button is held, so the change only moves the thumb; the release seeks.
    bar->setSliderPosition(value);
}

void TTimelineController::ResetReadouts()
{
    m_shade->SetSelectionEnd(0);
    SetPositionQuietly(0);
    m_lastApts = 0;
    m_w.stxTimeStamp->setText(TimeLabelText(0));
}

void TTimelineController::playFrontFileOpen(qint64 ADuration)
{
    // The streams are chosen and the owner holds the duration: the bar starts again.
    FTrackChanging = false;
    m_w.trkBar->setTickInterval(5);
    m_w.trkBar->setMaximum(m_w.trkBar->width());
    m_w.trkBar->setValue(0);  // seeks both players to the start unless the mouse is held
    m_shade->SetSelectionEnd(0);
    m_shade->SetThumbVisible(ADuration > 0);
    gintOldAPTS = 0;
    m_lastApts = 0;
    m_w.stxTimeStamp->setText(TimeLabelText(0));
}

void TTimelineController::SetPositionQuietly(int position)
{
    FTrackChanging = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FTrackChanging};
    m_w.trkBar->setValue(position);
}

void TTimelineController::playFrontPosition(qint64 APTS)
{
    // The telemetry of each moment: the readouts change when the position enters
    // another fix's time.
    if (HasTelemetryExtension(m_now.FrontFile()) && FixIndexAt(APTS) != FixIndexAt(gintOldAPTS)) {
        if (m_display) m_display->ShowTelemetryAt(APTS);
        gintOldAPTS = APTS;
    }
    // The end shows the end: reports of the paused players that land there after
    // it leave the label and the thumb alone.
    if (m_now.Phase() == TPlayPhase::Ended) return;
    // The label shows the position the picture and the thumb show.
    if (APTS != kNoTimePosition) m_lastApts = APTS;
    m_w.stxTimeStamp->setText(TimeLabelText(APTS));
    const int64_t duration = m_now.Duration();
    if (APTS < 0 || duration <= 0) return;
    const int64_t thumb = ThumbForTime(m_w.trkBar->maximum(), APTS, duration);
    m_shade->SetSelectionEnd(static_cast<int>(thumb));
    if (!FTrackChanging && !UserHoldsTimeline()) SetPositionQuietly(static_cast<int>(thumb));
    if (IsNearEnd(APTS, duration) && m_now.PlayFinishedCount() <= 1 && !FollowOnPending()) HandleEnd(false);
}

void TTimelineController::Sought(qint64 us)
{
    if (us < 0) return;
    gintOldAPTS = us;
    m_lastApts = us;
    m_w.stxTimeStamp->setText(TimeLabelText(us));
    if (HasTelemetryExtension(m_now.FrontFile()) && m_display) m_display->ShowTelemetryNow(us);
    const int64_t duration = m_now.Duration();
    if (duration <= 0) return;
    const int thumb = static_cast<int>(ThumbForTime(m_w.trkBar->maximum(), us, duration));
    m_shade->SetSelectionEnd(thumb);
    if (!FTrackChanging && !UserHoldsTimeline()) SetPositionQuietly(thumb);
}

void TTimelineController::playFrontEnd()
{
    // The position reports may have handled this end already.
    if (m_now.PlayFinishedCount() == 0) HandleEnd(true);
}

void TTimelineController::FollowOn(qint64 duration)
{
    gintOldAPTS = 0;
    m_lastApts = 0;
    m_shade->SetSelectionEnd(0);
    m_shade->SetThumbVisible(duration > 0);
    SetPositionQuietly(0);
    m_w.stxTimeStamp->setText(TimeLabelText(0));
}

void TTimelineController::GoToEnd()
{
    const int64_t duration = m_now.Duration();
    if (!m_now.HasRecording() || duration <= 0) return;
    // An accurate seek shows the picture that covers its target: just before the
    // end is the last picture.
    SetPositionQuietly(m_w.trkBar->maximum());
    m_now.Seek(std::max<int64_t>(0, duration - 1));
}

void TTimelineController::HandleEnd(bool byPlayer)
{
    const int64_t duration = m_now.Duration();
    // Paused by the user (a pause, a frame step, End while paused): the picture
    // stays where it is, and nothing goes on until the user plays again.
    const bool paused = m_now.Phase() == TPlayPhase::Paused;
    if (byPlayer || paused) {
        // The thumb and the label stay on the position shown, and nothing seeks.
        const int64_t at = m_lastApts;
        m_w.stxTimeStamp->setText(TimeLabelText(at));
        if (duration > 0) {
            const int thumb = static_cast<int>(ThumbForTime(m_w.trkBar->maximum(), at, duration));
            m_shade->SetSelectionEnd(thumb);
            if (!UserHoldsTimeline()) SetPositionQuietly(thumb);
        }
        if (paused) return;
    } else {
        m_w.stxTimeStamp->setText(TimeLabelText(duration));
        m_w.trkBar->setValue(m_w.trkBar->maximum());  // seeks to the end when it moves
        trkBarChange();                               // and once more in any case
    }
    const int count = m_now.CountEnd();
    const int last = m_list.Count() - 1;
    const int row = m_now.CurrentRow();
    if (count <= 1 || row == last) m_now.EndAt();
    if (row < last && count == 1) m_now.RequestPlay(row + 1);
}

void TTimelineController::trkBarChange()
{
    const int max = m_w.trkBar->maximum();
    const int position = m_w.trkBar->value();
    if (!FTrackChanging && !IsPrimaryMouseButtonDown()) m_now.Seek(TimeForThumb(max, position, m_now.Duration()));
    if (m_display) m_display->ShowMarkerAt(position, max);
}

}  // namespace vistrak
