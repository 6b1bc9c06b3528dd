/*
 * Turns button clicks, the speed slider and the Space key into requests to TNowPlaying. The
 * answers come back as signals: PhaseChanged sets the play button's picture and RateChanged the
 * rate text. Next and previous move the list's focus before they request the row, while stop and a
 * new source cancel a waiting request, stop, and emit ReadoutsReset last.
 */
#include "Transport.h"

#include "ImageButton.h"
#include "SpeedTable.h"
#include "TelemetryDisplay.h"
#include "TimelineShade.h"

#include <QLabel>
#include <QSlider>

namespace vistrak {

TTransportController::TTransportController(const TTransportWidgets& widgets, TNowPlaying& now, TRecordingList& list,
                                           TTelemetryDisplay* display, QObject* parent)
    : QObject(parent), m_w(widgets), m_now(now), m_list(list), m_display(display)
{
    connect(m_w.btnPlay, &QToolButton::clicked, this, &TTransportController::btnPlayClick);
    connect(m_w.btnStop, &QToolButton::clicked, this, &TTransportController::btnStopClick);
    connect(m_w.btnNextFrame, &QToolButton::clicked, this, &TTransportController::btnNextFrameClick);
    connect(m_w.btnPlayBackward, &QToolButton::clicked, this, &TTransportController::btnPlayBackwardClick);
    connect(m_w.trkSpeed, &QSlider::valueChanged, this, &TTransportController::trkSpeedChange);
    connect(&m_now, &TNowPlaying::PhaseChanged, this, &TTransportController::ShowPhase);
    connect(&m_now, &TNowPlaying::RateChanged, this, &TTransportController::ShowRate);
    // Fills the label at once instead of waiting for the first RateChanged.
    ShowRate(m_now.Rate());
}

QString RateText(double factor) { return QString::number(factor, 'f', 1) + QChar(0x00D7); }

void TTransportController::ShowRate(double factor)
{
    if (m_w.lblSpeedRate) m_w.lblSpeedRate->setText(RateText(factor));
}

void TTransportController::ShowPhase(TPlayPhase phase)
{
    m_w.btnPlay->setImageIndex(phase == TPlayPhase::Opening || phase == TPlayPhase::Playing ? 4 : 3);
}

void TTransportController::btnPlayClick()
{
    if (m_list.Count() == 0) return;
    const TPlayPhase phase = m_now.Phase();
    if (phase == TPlayPhase::Playing || phase == TPlayPhase::Paused) {
        m_now.TogglePause();
        return;
    }
    if (phase == TPlayPhase::Opening) return;
    // Nothing open (or the recording ended or failed): the focused row's recording
    // opens from its beginning (without a focused row, the current one).
    m_w.btnPlay->setImageIndex(4);
    m_now.RequestPlay(m_list.FocusedRow() >= 0 ? m_list.FocusedRow() : m_now.CurrentRow());
}

void TTransportController::SpaceKey()
{
    // In phases other than the three tested here Space does nothing; it never opens the focused
    // row as the play button does, and after an end it replays the current row.
    const TPlayPhase phase = m_now.Phase();
    if (phase == TPlayPhase::Playing || phase == TPlayPhase::Paused) m_now.TogglePause();
    else if (phase == TPlayPhase::Ended) m_now.RequestPlay(m_now.CurrentRow());  // from its start again
}

void TTransportController::NewSource()
{
    m_now.CancelPlayRequest();
    m_now.Stop(false);
    emit ReadoutsReset();
}

void TTransportController::btnStopClick()
{
    // Cancelled before the stop, so that a request still waiting does not start a recording
    // afterwards.
    m_now.CancelPlayRequest();
    m_now.Stop(false);  // the players close their files on threads of their own
    if (auto* shade = TTimelineShade::Of(m_w.trkBar)) shade->SetSelectionEnd(0);
    m_w.trkBar->setValue(0);  // its change handler moves the graph marker to the start
    m_w.lblDirFile->clear();
    if (m_display) m_display->ClearSensorGraph();
    emit ReadoutsReset();
}

void TTransportController::btnNextFrameClick()
{
    // Counts from the requested row while a request is pending, so quick clicks add up: from row 4
    // the first click asks for 5, and a second one made while 5 is pending asks for 6.
    const int row = m_now.PlayPending() ? m_now.PendingRow() : m_now.CurrentRow();
    // The last row has no successor; in an empty list the limit is -1, so a row of -1 returns here
    // too.
    if (row >= m_list.Count() - 1) return;
    m_list.Focus(row + 1);
    m_now.Pause();
    m_now.RequestPlay(row + 1);
}

void TTransportController::btnPlayBackwardClick()
{
    const int row = m_now.PlayPending() ? m_now.PendingRow() : m_now.CurrentRow();
    if (row <= 0) return;
    m_list.Focus(row - 1);
    m_now.Stop(false);
    m_now.RequestPlay(row - 1);
}

// The label is not touched here; it follows when RateChanged reports the new rate.
void TTransportController::trkSpeedChange() { m_now.SetRate(SpeedFactor(m_w.trkSpeed->value())); }

}  // namespace vistrak
