// Playback clock.
#include "MediaClock.h"

#include <algorithm>
#include <chrono>

namespace vistrak::player {

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t TMediaClock::ValueLocked(int64_t now) const
{
    // Also keeps the time difference below from being negative, so the value never runs back
    // before m_base.
    if (m_paused || now <= m_baseTime) return m_base;  // held, or starting later
    return m_base + static_cast<int64_t>(static_cast<double>(now - m_baseTime) * m_speed);
}

int64_t TMediaClock::Get(int64_t now, int64_t fallback) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set ? ValueLocked(now) : fallback;
}

bool TMediaClock::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set;
}

int TMediaClock::Serial() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_serial;
}

void TMediaClock::Set(int64_t pts, int64_t start, int serial)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = pts;
    m_baseTime = start;
    m_serial = serial;
    m_set = true;
}

bool TMediaClock::Held(int64_t now) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set && !m_paused && now < m_baseTime;
}

void TMediaClock::StartEarlier(int serial, int64_t start)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The serial keeps a late start for an older seek from touching the clock of a newer one, and
    // the start can only move earlier.
    if (m_set && m_serial == serial && start < m_baseTime) m_baseTime = start;
}

bool TMediaClock::HoldBack(int64_t byUs, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_set || m_paused || now < m_baseTime || byUs <= 0) return false;
    m_base = ValueLocked(now) - byUs;
    m_baseTime = now;
    return true;
}

void TMediaClock::Invalidate()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = false;
}

void TMediaClock::SetSpeed(double speed, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The time run so far is fixed at the old speed before the new one applies. A clock with base
    // 1,000,000 that ran 500,000 µs at speed 2 gets the base 2,000,000 and counts on from now.
    m_base = ValueLocked(now);
    m_baseTime = std::max(m_baseTime, now);  // a clock that starts later still does
    m_speed = speed;
}

void TMediaClock::SetPaused(bool paused, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Must be worked out under the old pause state: on pausing it takes in the time run, on
    // resuming it yields the held value, and the new base time leaves the pause out.
    m_base = ValueLocked(now);
    m_baseTime = std::max(m_baseTime, now);
    m_paused = paused;
}

}  // namespace vistrak::player
