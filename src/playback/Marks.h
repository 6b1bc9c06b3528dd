#pragma once
// The marked range as it falls in the playing recording: mark in and mark out
// in µs of it, -1 when unset (an unset in is the start, an unset out the end).
// A range that began in an earlier recording of the trip has in 0 there, one
// that goes on into a later recording has out at the duration; the flags tell
// those ends from marks set there. The owner of what plays keeps the marks
// themselves (TNowPlaying) and makes this view of them.
#include <cstdint>

namespace vistrak {

struct TMarks {
    int64_t in = -1;
    int64_t out = -1;
    int64_t duration = 0;   // µs; 0 while unknown
    bool inBefore = false;  // the range began in an earlier recording
    bool outAfter = false;  // the range goes on into a later recording

    bool HasMarks() const { return in >= 0 || out >= 0; }
    // The marked range [from, to) in µs: an unset in is the start, an unset out
    // the end; the whole recording without marks.
    int64_t RangeFrom() const { return in >= 0 ? in : 0; }
    int64_t RangeTo() const { return out >= 0 ? out : duration; }
    bool operator==(const TMarks&) const = default;
};

}  // namespace vistrak
