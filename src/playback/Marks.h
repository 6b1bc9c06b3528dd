#pragma once
// Mark in and mark out: two times of a recording (µs) that bound the part to
// export; -1 is unset. Setting one mark past the other moves that other to the
// same time; marks stay within the recording once its duration is known.
#include <algorithm>
#include <cstdint>

namespace vistrak {

struct TMarks {
    int64_t in = -1;
    int64_t out = -1;
    int64_t duration = 0;  // µs; 0 while unknown

    bool HasMarks() const { return in >= 0 || out >= 0; }
    // The marked range [from, to) in µs: an unset in is the start, an unset out
    // the end; the whole recording without marks.
    int64_t RangeFrom() const { return in >= 0 ? in : 0; }
    int64_t RangeTo() const { return out >= 0 ? out : duration; }

    void SetIn(int64_t t)
    {
        in = Clamp(t);
        if (out >= 0 && out < in) out = in;
    }
    void SetOut(int64_t t)
    {
        out = Clamp(t);
        if (in >= 0 && in > out) in = out;
    }
    int64_t Clamp(int64_t t) const
    {
        t = std::max<int64_t>(0, t);
        return duration > 0 ? std::min(t, duration) : t;
    }
    bool operator==(const TMarks&) const = default;
};

} // namespace vistrak
