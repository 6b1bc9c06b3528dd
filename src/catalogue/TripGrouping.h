#pragma once
// Trips: recordings whose times follow each other without a longer gap form one
// drive. Plain data in, plain data out, so the rule is tested without files.
#include <cstdint>
#include <string>
#include <vector>

namespace vistrak {

struct TGPSDATA;

// A recording as the grouping sees it: its list row, when it starts and how long
// it lasts (milliseconds; a length of 0 or less is unknown).
struct TTripRecording {
    int iRow = -1;
    int64_t iStartMs = 0;
    int64_t iLengthMs = 0;
};

// One trip: its recordings in time order with the offset of each from the trip's
// start, the trip's start and length, and its distance in metres (-1: no GPS fix
// was read for it).
struct TTrip {
    std::vector<int> rows;
    std::vector<int64_t> offsetsMs;
    std::vector<int64_t> lengthsMs;
    int64_t iStartMs = 0;
    int64_t iLengthMs = 0;
    double dDistanceM = -1;

    int Count() const { return static_cast<int>(rows.size()); }
    // Index within the trip of a list row, -1 when the row is not part of it.
    int IndexOfRow(int row) const;
    // The recording that holds a moment `ms` after the trip's start (the last one
    // that starts at or before it; a moment in a gap belongs to the file before).
    int IndexAt(int64_t ms) const;
};

// The longest pause between the end of one recording and the start of the next
// that still continues a trip. Cameras close a file and open the next within a
// second or two; a car that was switched off leaves minutes.
inline constexpr int64_t kTripGapMs = 5000;

// Groups recordings into trips, oldest first. A recording of unknown length ends
// its trip (it cannot tell whether the next one follows it). A trip ends where
// the latest end of its recordings so far lies, so a short recording inside a
// longer one (an event clip written beside the normal recording) does not cut it.
std::vector<TTrip> GroupTrips(std::vector<TTripRecording> recordings, int64_t maxGapMs = kTripGapMs);

// The same rule one recording at a time, for recordings given in start order
// (GroupTrips sorts them first): a list of trips that grows as they come.
class TTripGrouper {
public:
    explicit TTripGrouper(int64_t maxGapMs = kTripGapMs) : m_maxGapMs(maxGapMs) {}
    // Adds the next recording; true when it starts a new trip, which completes
    // the trip before it (if any).
    bool Add(const TTripRecording& recording);
    const std::vector<TTrip>& Trips() const { return m_trips; }
    std::vector<TTrip>& Trips() { return m_trips; }

private:
    int64_t m_maxGapMs;
    std::vector<TTrip> m_trips;
    int64_t m_lastEnd = 0;
    bool m_open = false;  // the last trip may take the next recording
};

// Index of the trip holding a list row, -1 when none does.
int TripOfRow(const std::vector<TTrip>& trips, int row);

// Metres along the fixes of a track that have a position (great-circle steps); -1 when the track
// holds fewer than one valid fix. Steps longer than `maxStepM` (a lost fix and a
// jump) are left out.
double TrackDistanceM(const std::vector<TGPSDATA>& track, double maxStepM = 500.0);

// "yyyy-MM-dd hh:nn:ss" (the list's date time) as milliseconds on a day count
// that only needs to be consistent; -1 when the text is not such a date.
int64_t DateTimeTextMs(const std::string& text);

}  // namespace vistrak
