// Bounded queue of pictures between the video thread and the presenter.
#include "FrameQueue.h"

#include <chrono>

namespace vistrak::player {

bool TFrameQueue::Push(TVideoFrame frame, const std::atomic<int>& liveSerial)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // A frame that a seek has made stale must not wait for room, so its serial is part of the wait
    // as well. The queue cannot notice a change of liveSerial by itself: whoever raises it has to
    // wake this wait, which DropBefore does.
    m_cond.wait(lock, [&] {
        return m_abort || frame.serial != liveSerial.load() || static_cast<int>(m_frames.size()) < m_capacity;
    });
    if (m_abort || frame.serial != liveSerial.load()) return false;
    // Only grows, and Pop leaves it alone, so WaitForSerial also counts a frame that was queued
    // and has been taken since.
    if (frame.serial > m_lastSerial) m_lastSerial = frame.serial;
    m_frames.push_back(std::move(frame));
    m_cond.notify_all();
    return true;
}

std::optional<TVideoFrame> TFrameQueue::Peek(int index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_frames.size())) return std::nullopt;
    // Hands out a copy, which stays usable after the lock is released and the frame popped.
    return m_frames[static_cast<size_t>(index)];
}

void TFrameQueue::Pop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_frames.empty()) m_frames.pop_front();
    m_cond.notify_all();
}

void TFrameQueue::DropBefore(int serial)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase_if(m_frames, [serial](const TVideoFrame& f) { return f.serial < serial; });
    m_cond.notify_all();
}

void TFrameQueue::Abort()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_abort = true;
    // Nothing resets m_abort, so the queue stays empty from here on: a later Push returns false.
    m_frames.clear();
    m_cond.notify_all();
}

int TFrameQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_frames.size());
}

void TFrameQueue::MarkEnd(int serial)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An end reported late for an older serial must not replace a newer mark.
    if (serial > m_endSerial) m_endSerial = serial;
    m_cond.notify_all();
}

int TFrameQueue::EndSerial() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_endSerial;
}

bool TFrameQueue::WaitForSerial(int serial, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // False means that the time ran out; an abort ends the wait with true.
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_abort || m_lastSerial >= serial || m_endSerial >= serial; });
}

}  // namespace vistrak::player
