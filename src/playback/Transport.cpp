#include "Transport.h"

#include "ImageButton.h"
#include "SpeedTable.h"
#include "TelemetryDisplay.h"
#include "TimelineShade.h"

#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace vistrak {

TTransportController::TTransportController(const TTransportWidgets& widgets, TPlaybackState& state,
                                           TPlayers& players, TRecordingList& list, TTelemetryDisplay* display,
                                           QObject* parent)
    : QObject(parent), m_w(widgets), m_state(state), m_players(players), m_list(list), m_display(display)
{
    connect(m_w.btnPlay, &QToolButton::clicked, this, &TTransportController::btnPlayClick);
    connect(m_w.btnStop, &QToolButton::clicked, this, &TTransportController::btnStopClick);
    connect(m_w.btnNextFrame, &QToolButton::clicked, this, &TTransportController::btnNextFrameClick);
    connect(m_w.btnPlayBackward, &QToolButton::clicked, this, &TTransportController::btnPlayBackwardClick);
    connect(m_w.trkSpeed, &QSlider::valueChanged, this, &TTransportController::trkSpeedChange);
}

void TTransportController::btnPlayClick()
{
    if (m_list.Count() == 0) return;
    if (m_w.btnPlay->imageIndex() == 3) {
        m_w.btnPlay->setImageIndex(4);
        if (m_players.playFront.PlayState() == psStop) {
            // Nothing open: the focused row's recording opens from its beginning
            // (without a focused row, the current one).
            if (m_list.FocusedRow() >= 0) m_state.gintCurrentRow = m_list.FocusedRow();
            m_w.tmPlay->start();
            return;
        }
    } else {
        m_w.btnPlay->setImageIndex(3);
    }
    m_players.TogglePauseBoth();
}

void TTransportController::SpaceKey()
{
    m_players.TogglePauseBoth();
    SyncPlayButton();
}

void TTransportController::SyncPlayButton()
{
    m_w.btnPlay->setImageIndex(m_players.playFront.PlayState() == psPlay ? 4 : 3);
}

void TTransportController::NewSource()
{
    m_players.StopBoth(false);
    m_w.btnPlay->setImageIndex(3);
    if (OnResetReadouts) OnResetReadouts();
}

void TTransportController::btnStopClick()
{
    m_players.StopBoth(true);
    if (auto* shade = TTimelineShade::Of(m_w.trkBar)) shade->SetSelectionEnd(0);
    m_w.trkBar->setValue(0);  // its change handler moves the graph marker to the start
    m_w.btnPlay->setImageIndex(3);
    m_w.lblDirFile->clear();
    if (m_display) m_display->ClearSensorGraph();
    if (OnResetReadouts) OnResetReadouts();
}

void TTransportController::btnNextFrameClick()
{
    if (m_state.gintCurrentRow >= m_list.Count() - 1) return;
    ++m_state.gintCurrentRow;
    m_list.Focus(m_state.gintCurrentRow);
    m_players.PauseBoth();
    m_w.tmPlay->start();
}

void TTransportController::btnPlayBackwardClick()
{
    if (m_state.gintCurrentRow <= 0) return;
    --m_state.gintCurrentRow;
    m_list.Focus(m_state.gintCurrentRow);
    m_players.StopBoth(true);
    m_w.tmPlay->start();
}

void TTransportController::trkSpeedChange()
{
    const double factor = SpeedFactor(m_w.trkSpeed->value());
    m_players.playFront.SetPlaybackSpeed(factor);
    m_players.playRear.SetPlaybackSpeed(factor);
    m_players.playFront.SetSyncType(stExternal);
    m_players.playRear.SetSyncType(stExternal);
}

} // namespace vistrak
