#pragma once
// A playback clock: a media time that runs with the wall clock times the speed,
// holds while paused, and remembers which seek generation (serial) set it. A clock
// may be set to start at a later wall time; until then it holds its value.
#include <cstdint>
#include <mutex>

namespace vistrak::player {

// Microseconds of a monotonic wall clock.
int64_t NowUs();

class TMediaClock {
public:
    // Media time at wall time `now`; `fallback` when the clock has no value.
    int64_t Get(int64_t now, int64_t fallback = 0) const;
    bool IsSet() const;
    int Serial() const;
    // From wall time `start` on, the clock runs from `pts`; before it, it holds `pts`.
    void Set(int64_t pts, int64_t start, int serial);
    bool Held(int64_t now) const;  // set, not paused, and not started yet
    // A clock set for `serial` that starts later than `start` starts at `start`.
    void StartEarlier(int serial, int64_t start);
    // A running clock goes back by `byUs` at wall time `now` and runs on from there;
    // false for a clock that is not running (unset, paused or not started yet).
    bool HoldBack(int64_t byUs, int64_t now);
    void Invalidate();
    void SetSpeed(double speed, int64_t now);  // keeps the current media time
    void SetPaused(bool paused, int64_t now);  // keeps the current media time

private:
    int64_t ValueLocked(int64_t now) const;

    mutable std::mutex m_lock;
    int64_t m_base = 0;      // media time at m_baseTime
    int64_t m_baseTime = 0;  // wall time
    double m_speed = 1.0;
    bool m_paused = false;
    bool m_set = false;
    int m_serial = -1;
};

}  // namespace vistrak::player
