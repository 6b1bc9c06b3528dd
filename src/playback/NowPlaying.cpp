#include "NowPlaying.h"

#include <QMetaObject>

#include <algorithm>

namespace vistrak {

TNowPlaying::TNowPlaying(TPlayers& players, QObject* parent) : QObject(parent), m_players(players)
{
    connect(&m_players.playFront, &TFFPlayer::OnPosition, this, &TNowPlaying::FrontPosition);
}

bool TNowPlaying::HasRecording() const
{
    const bool open = m_phase == TPlayPhase::Playing || m_phase == TPlayPhase::Paused || m_phase == TPlayPhase::Ended;
    return open && FDuration > 0 && m_players.playFront.PlayState() != psStop;
}

void TNowPlaying::SetPhase(TPlayPhase phase)
{
    if (phase == m_phase) return;
    m_phase = phase;
    emit PhaseChanged(phase);
}

void TNowPlaying::RequestPlay(int row)
{
    const bool queued = m_pendingRow >= 0;
    m_pendingRow = row < 0 ? 0 : row;
    // Requests made before the event loop comes round again make one run, of
    // the last row asked for.
    if (!queued) QMetaObject::invokeMethod(this, &TNowPlaying::RunPending, Qt::QueuedConnection);
}

void TNowPlaying::CancelPlayRequest() { m_pendingRow = -1; }

void TNowPlaying::RunPending()
{
    const int row = m_pendingRow;
    if (row < 0) return;  // cancelled meanwhile
    m_pendingRow = -1;
    emit PlayRequested(row);
}

void TNowPlaying::BeginOpen(const TRecordingFiles& files)
{
    gintCurrentRow = files.row;
    gstrFrontFile = files.front;
    gstrRearFile = files.rear;
    gstrNextFrontFile = files.next;
    gintArrIndex = files.recordIndex;
    FDuration = 0;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks(files.front, 0);  // the duration comes with the open report
    SetPhase(TPlayPhase::Opening);
    emit RecordingChanged(files.row);
}

void TNowPlaying::FrontOpened(int64_t duration)
{
    FDuration = duration;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks(gstrFrontFile, duration);
    SetPhase(m_players.playFront.PlayState() == psPause ? TPlayPhase::Paused : TPlayPhase::Playing);
    emit Opened(duration);
}

void TNowPlaying::OpenFailed()
{
    FDuration = 0;
    SetPhase(TPlayPhase::Failed);
}

void TNowPlaying::FollowOn(const TRecordingFiles& files, int64_t duration)
{
    gintCurrentRow = files.row;
    gstrFrontFile = files.front;
    gstrRearFile = files.rear;
    gstrNextFrontFile = files.next;
    gintArrIndex = files.recordIndex;
    FDuration = duration;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks(files.front, duration);
    SetPhase(TPlayPhase::Playing);
    emit RecordingChanged(files.row);
    emit FollowedOn(duration);
}

int TNowPlaying::CountEnd() { return ++gintPlayFinishedCount; }

void TNowPlaying::FrontPosition(qint64 pts)
{
    if (pts < 0) return;
    m_position = pts;
    emit PositionChanged(pts);
}

void TNowPlaying::Seek(int64_t us)
{
    m_players.SeekBoth(us);
    m_position = us;
    // A seek from the end shows that moment paused; play goes on from there.
    if (m_phase == TPlayPhase::Ended) SetPhase(TPlayPhase::Paused);
    emit Sought(us);
}

void TNowPlaying::StepFrame(int direction)
{
    TFFPlayer& front = m_players.playFront;
    TFFPlayer& rear = m_players.playRear;
    const int64_t target = front.StepFrame(direction);
    if (target < 0) return;
    // The rear channel shows the picture of the same moment as the front one.
    if (rear.PlayState() != psStop) {
        rear.Pause();
        rear.Seek(target, sfAccurate, false);
    }
    m_position = target;
    SetPhase(TPlayPhase::Paused);
    emit Sought(target);
}

void TNowPlaying::Pause()
{
    m_players.PauseBoth();
    if (m_phase == TPlayPhase::Playing) SetPhase(TPlayPhase::Paused);
}

void TNowPlaying::TogglePause()
{
    m_players.TogglePauseBoth();
    // Played again where the front has reached its end, the recording plays on to
    // its end at once (the timeline then goes on as at any end).
    if (m_phase == TPlayPhase::Playing) SetPhase(TPlayPhase::Paused);
    else if (m_phase == TPlayPhase::Paused) SetPhase(TPlayPhase::Playing);
}

void TNowPlaying::Stop(bool waitForStop)
{
    m_players.StopBoth(waitForStop);
    m_position = 0;
    if (m_phase != TPlayPhase::Idle) SetPhase(TPlayPhase::Stopped);
}

void TNowPlaying::EndAt()
{
    // Both channels hold their last picture, also at the end of the last row.
    m_players.PauseBoth();
    SetPhase(TPlayPhase::Ended);
}

void TNowPlaying::SetRate(double factor)
{
    m_players.playFront.SetPlaybackSpeed(factor);
    m_players.playRear.SetPlaybackSpeed(factor);
    m_players.playFront.SetSyncType(stExternal);
    m_players.playRear.SetSyncType(stExternal);
}

void TNowPlaying::SetTrip(const TTrip& trip)
{
    m_trip = trip;
    emit TripChanged();
}

void TNowPlaying::SetTripDistance(double metres)
{
    if (metres == m_trip.dDistanceM) return;
    m_trip.dDistanceM = metres;
    emit TripDistanceChanged(metres);
}

void TNowPlaying::FollowMarks(const QString& front, int64_t duration)
{
    TMarks marks = m_marks;
    if (front != m_marksFile) {
        m_marksFile = front;
        marks = TMarks{};
    }
    marks.duration = std::max<int64_t>(0, duration);
    if (marks == m_marks) return;
    m_marks = marks;
    emit MarksChanged();
}

void TNowPlaying::MarkIn(int64_t us)
{
    FollowMarks(gstrFrontFile, FDuration > 0 ? FDuration : m_marks.duration);
    m_marks.SetIn(us);
    emit MarksChanged();
}

void TNowPlaying::MarkOut(int64_t us)
{
    FollowMarks(gstrFrontFile, FDuration > 0 ? FDuration : m_marks.duration);
    m_marks.SetOut(us);
    emit MarksChanged();
}

void TNowPlaying::ClearMarks()
{
    if (!m_marks.HasMarks()) return;
    m_marks.in = m_marks.out = -1;
    emit MarksChanged();
}

} // namespace vistrak
