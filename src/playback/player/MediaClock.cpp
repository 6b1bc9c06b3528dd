// Playback clock.
#include "MediaClock.h"

#include <chrono>

namespace vistrak::player {

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t TMediaClock::ValueLocked(int64_t now) const
{
    if (m_paused) return m_base;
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

void TMediaClock::Set(int64_t pts, int64_t now, int serial)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = pts;
    m_baseTime = now;
    m_serial = serial;
    m_set = true;
}

void TMediaClock::Invalidate()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = false;
}

void TMediaClock::SetSpeed(double speed, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = ValueLocked(now);
    m_baseTime = now;
    m_speed = speed;
}

void TMediaClock::SetPaused(bool paused, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = ValueLocked(now);
    m_baseTime = now;
    m_paused = paused;
}

} // namespace vistrak::player
