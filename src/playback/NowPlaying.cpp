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
    m_extra = files.extra;
    gintArrIndex = files.recordIndex;
    FDuration = 0;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks();  // the duration comes with the open report
    SetPhase(TPlayPhase::Opening);
    emit RecordingChanged(files.row);
}

void TNowPlaying::FrontOpened(int64_t duration)
{
    FDuration = duration;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks();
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
    m_extra = files.extra;
    gintArrIndex = files.recordIndex;
    FDuration = duration;
    gintPlayFinishedCount = 0;
    m_position = 0;
    FollowMarks();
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
    const int64_t target = front.StepFrame(direction);
    if (target < 0) return;
    // The other channels show the picture of the same moment as the front one.
    for (int c = 1; c < TPlayers::kChannels; ++c) {
        TFFPlayer& other = m_players.ThePlayer(c);
        if (other.PlayState() == psStop) continue;
        other.Pause();
        other.Seek(target, sfAccurate, false);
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
    for (int c = 0; c < TPlayers::kChannels; ++c) {
        m_players.ThePlayer(c).SetPlaybackSpeed(factor);
        m_players.ThePlayer(c).SetSyncType(stExternal);
    }
    if (factor != m_rate) {
        m_rate = factor;
        emit RateChanged(factor);
    }
}

void TNowPlaying::SetTrip(const TTrip& trip)
{
    if (trip.rows != m_trip.rows) {
        // Another trip: a mark in the playing recording stays, with its index in
        // the new trip; the marks of other recordings go.
        const int here = trip.IndexOfRow(gintCurrentRow);
        for (TMarkPoint* m : {&m_in, &m_out}) {
            if (!m->IsSet()) continue;
            if (m->file == gstrFrontFile) m->tripIndex = here;
            else *m = TMarkPoint{};
        }
    }
    m_trip = trip;
    emit TripChanged();
    UpdateMarksView();
}

void TNowPlaying::SetTripDistance(double metres)
{
    if (metres == m_trip.dDistanceM) return;
    m_trip.dDistanceM = metres;
    emit TripDistanceChanged(metres);
}

int TNowPlaying::Side(const TMarkPoint& mark) const
{
    if (mark.file == gstrFrontFile) return 0;
    const int here = m_trip.IndexOfRow(gintCurrentRow);
    return mark.tripIndex < here ? -1 : 1;
}

bool TNowPlaying::Before(const TMarkPoint& a, const TMarkPoint& b)
{
    if (a.file == b.file) return a.us < b.us;
    return a.tripIndex < b.tripIndex;
}

TNowPlaying::TMarkPoint TNowPlaying::MarkHere(int64_t us) const
{
    us = std::max<int64_t>(0, us);
    if (FDuration > 0) us = std::min(us, FDuration);
    return {gstrFrontFile, m_trip.IndexOfRow(gintCurrentRow), us};
}

void TNowPlaying::FollowMarks()
{
    // A mark stays in its own recording, and in the trip it was set in while a
    // recording of that trip plays.
    const bool inTrip = m_trip.IndexOfRow(gintCurrentRow) >= 0;
    for (TMarkPoint* m : {&m_in, &m_out})
        if (m->IsSet() && m->file != gstrFrontFile && (!inTrip || m->tripIndex < 0)) *m = TMarkPoint{};
    UpdateMarksView();
}

void TNowPlaying::UpdateMarksView()
{
    TMarks view;
    view.duration = std::max<int64_t>(0, FDuration);
    if (m_in.IsSet() || m_out.IsSet()) {
        // The range's ends: an unset in is the start of the out's recording, an
        // unset out the end of the in's.
        const int startSide = m_in.IsSet() ? Side(m_in) : Side(m_out);
        const int endSide = m_out.IsSet() ? Side(m_out) : Side(m_in);
        if (startSide <= 0 && endSide >= 0) {
            view.inBefore = startSide < 0;
            view.outAfter = endSide > 0;
            view.in = view.inBefore ? 0 : m_in.IsSet() ? m_in.us : -1;
            view.out = view.outAfter ? view.duration : m_out.IsSet() ? m_out.us : -1;
        }
    }
    if (view == m_marks) return;
    m_marks = view;
    emit MarksChanged();
}

TNowPlaying::TMarkedRange TNowPlaying::MarkedRange() const
{
    TMarkedRange r;
    if (!m_in.IsSet() && !m_out.IsSet()) return r;
    const TMarkPoint& start = m_in.IsSet() ? m_in : m_out;
    const TMarkPoint& end = m_out.IsSet() ? m_out : m_in;
    r.inFile = start.file;
    r.inIndex = start.tripIndex;
    r.in = m_in.IsSet() ? m_in.us : 0;
    r.outFile = end.file;
    r.outIndex = end.tripIndex;
    r.out = m_out.IsSet() ? m_out.us : -1;
    return r;
}

void TNowPlaying::MarkIn(int64_t us)
{
    m_in = MarkHere(us);
    if (m_out.IsSet() && Before(m_out, m_in)) m_out = m_in;
    UpdateMarksView();
}

void TNowPlaying::MarkOut(int64_t us)
{
    m_out = MarkHere(us);
    if (m_in.IsSet() && Before(m_out, m_in)) m_in = m_out;
    UpdateMarksView();
}

void TNowPlaying::ClearMarks()
{
    m_in = m_out = TMarkPoint{};
    UpdateMarksView();
}

}  // namespace vistrak
