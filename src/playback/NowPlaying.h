#pragma once
// What plays: the one owner of the playing recording. It holds the row and the
// files of the recording, the duration and position of the front channel, the
// state, whether a recording is asked to start, the trip the recording belongs
// to and the marks set in it; it changes them
// only in its own methods and announces every change by a signal. The
// controllers of the window (play run, timeline, transport, keys, trip,
// readouts, evidence) read it and ask it for changes; none writes another's
// state. Transport commands go through it to every channel's player, front first.
//
//   idle ──RequestPlay──▶ opening ──open report──▶ playing ◀──▶ paused
//                           │                        │  ▲         │
//                           ▼                        ▼  └─seek────┘
//                         failed                   ended ──RequestPlay──▶ opening
//   any ──Stop──▶ stopped
#include "Marks.h"
#include "PlaybackState.h"
#include "TripGrouping.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace vistrak {

enum class TPlayPhase { Idle, Opening, Playing, Paused, Ended, Failed, Stopped };

// The files of one recording as the list gives them.
struct TRecordingFiles {
    int row = -1;          // display row that plays or is about to play
    QString front;         // front file (colDir)
    QString rear;          // separate rear file (colMP4RearFile), or empty
    QString next;          // front file of the following row, empty on the last
    int recordIndex = -1;  // catalogue record of the recording, -1 when absent
    // The set's other channels by slot (channels 2 to 5; ExtraFilesOf), empty where none.
    std::array<QString, kExtraSlots> extra;
};

class TNowPlaying : public QObject {
    Q_OBJECT
public:
    explicit TNowPlaying(TPlayers& players, QObject* parent = nullptr);

    // What plays.
    int CurrentRow() const { return gintCurrentRow; }
    const QString& FrontFile() const { return gstrFrontFile; }
    const QString& RearFile() const { return gstrRearFile; }
    const QString& NextFrontFile() const { return gstrNextFrontFile; }
    // The set's other channels by slot, empty where the recording has none.
    const std::array<QString, kExtraSlots>& ExtraFiles() const { return m_extra; }
    int RecordIndex() const { return gintArrIndex; }
    int VideoStreamCount() const { return gintVideoStreamCount; }
    int64_t Duration() const { return FDuration; }   // µs, from the front's open report
    int64_t Position() const { return m_position; }  // µs, the front's last report
    TPlayPhase Phase() const { return m_phase; }
    int PlayFinishedCount() const { return gintPlayFinishedCount; }
    // A recording is open (playing, paused or ended) with a known duration.
    bool HasRecording() const;
    // A play run is asked for and has not started yet.
    bool PlayPending() const { return m_pendingRow >= 0; }
    int PendingRow() const { return m_pendingRow; }

    // Asks for a play run of `row`: it starts on the next pass of the event loop,
    // once, with the last row asked for (PlayRequested).
    void RequestPlay(int row);
    void CancelPlayRequest();

    // The play run: the recording at files.row becomes current (RecordingChanged)
    // and opens (Opening).
    void BeginOpen(const TRecordingFiles& files);
    void SetVideoStreamCount(int count) { gintVideoStreamCount = count; }
    // The front channel reported its open with this duration.
    void FrontOpened(int64_t duration);
    // The open failed (Failed).
    void OpenFailed();
    // The front channel went on to the next recording of a trip by itself.
    void FollowOn(const TRecordingFiles& files, int64_t duration);
    // The end of the recording was handled once more; returns the new count.
    int CountEnd();

    // Transport commands, to both channels, front first.
    void Seek(int64_t us);
    void StepFrame(int direction);
    void Pause();
    void TogglePause();
    void Stop(bool waitForStop);
    // Ended: both channels pause on their last picture.
    void EndAt();
    void SetRate(double factor);
    double Rate() const { return m_rate; }

    // The trip of the playing recording (its recordings in order, with offsets
    // and lengths); empty when none is known.
    const TTrip& Trip() const { return m_trip; }
    void SetTrip(const TTrip& trip);
    void SetTripDistance(double metres);

    // Mark in and mark out, each set at the playing position of the recording
    // that plays. Within a trip they may lie in two recordings of it (mark in in
    // one, mark out in a later one); they stay while a recording of that trip
    // plays and go when another recording outside it becomes current.
    // Marks(): the marked range as it falls in the playing recording (µs of
    // it; a range that began in an earlier recording of the trip has in 0, one
    // that goes on into a later one has out at the duration; none when the range
    // does not reach this recording).
    const TMarks& Marks() const { return m_marks; }
    // The marked range over the trip: each end's recording and time; an unset
    // in is the start of the out's recording, an unset out the end of the in's.
    struct TMarkedRange {
        QString inFile, outFile;          // front files; both empty without marks
        int inIndex = -1, outIndex = -1;  // indexes in Trip(), -1 outside a trip
        int64_t in = 0;                   // µs of inFile
        int64_t out = -1;                 // µs of outFile; -1: its end
        bool IsSet() const { return !inFile.isEmpty(); }
        bool Across() const { return inFile != outFile; }
    };
    TMarkedRange MarkedRange() const;
    void MarkIn(int64_t us);
    void MarkOut(int64_t us);
    void ClearMarks();

signals:
    void PlayRequested(int row);
    // Another recording became current (a play run or a follow-on).
    void RecordingChanged(int row);
    void PhaseChanged(vistrak::TPlayPhase phase);
    // The front channel reported the recording open (duration in µs, 0 when unknown).
    void Opened(qint64 duration);
    // The next recording of the trip took over without an open (RecordingChanged
    // came first).
    void FollowedOn(qint64 duration);
    void PositionChanged(qint64 position);
    // Both channels play at another rate (a factor, 1.0 for real time).
    void RateChanged(double factor);
    // Both channels were sent to `us` (a seek or a frame step): what shows the
    // moment follows at once, also while paused.
    void Sought(qint64 us);
    // Another trip plays (its recordings, offsets and lengths).
    void TripChanged();
    // The playing trip's distance grew as more of its fixes were read (metres).
    void TripDistanceChanged(double metres);
    void MarksChanged();

private:
    // A mark: a moment of one recording, with the recording's index in the trip
    // it was set in (-1 outside a trip).
    struct TMarkPoint {
        QString file;
        int tripIndex = -1;
        int64_t us = -1;
        bool IsSet() const { return us >= 0; }
    };
    // Where a mark lies from the playing recording: -1 in an earlier recording
    // of the trip, 0 in this one, 1 in a later one.
    int Side(const TMarkPoint& mark) const;
    // Before the other mark (same recording: earlier; else an earlier recording of the trip).
    static bool Before(const TMarkPoint& a, const TMarkPoint& b);
    TMarkPoint MarkHere(int64_t us) const;
    // The recording that becomes current keeps the marks set in it and those of
    // its trip; the others go. Then the view of the playing recording follows.
    void FollowMarks();
    void UpdateMarksView();
    void SetPhase(TPlayPhase phase);
    void FrontPosition(qint64 pts);
    void RunPending();

    TPlayers& m_players;
    int gintCurrentRow = 0;
    QString gstrFrontFile;
    QString gstrRearFile;
    QString gstrNextFrontFile;
    std::array<QString, kExtraSlots> m_extra;
    int gintArrIndex = -1;
    int gintVideoStreamCount = 0;
    int64_t FDuration = 0;
    int gintPlayFinishedCount = 0;
    int64_t m_position = 0;
    double m_rate = 1.0;  // the factor both channels play at
    TPlayPhase m_phase = TPlayPhase::Idle;
    int m_pendingRow = -1;
    TTrip m_trip;
    TMarkPoint m_in, m_out;
    TMarks m_marks;
};

}  // namespace vistrak
