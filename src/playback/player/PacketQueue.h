#pragma once
// Packets on their way from the demux thread to a decoder. Each carries the seek
// generation (serial) it was read in, so consumers drop what a seek made stale.
// The queue itself does not block the producer; the demux thread keeps it bounded
// by sleeping while every queue holds enough (see HasEnough) until a consumer has
// taken a share of it (see WakeWhenDrained).
#include "AvHandles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vistrak::player {

struct TPacketItem {
    av::PacketPtr pkt;  // null: end of file for this serial
    int serial = 0;
    int stream = -1;
};

class TPacketQueue {
public:
    // `drained` is called (outside the queue's lock, on the consumer's thread) when
    // a Get fulfils WakeWhenDrained.
    explicit TPacketQueue(std::function<void()> drained = {}) : m_drained(std::move(drained)) {}

    void Put(TPacketItem item);
    // Takes the oldest item. With `block`, waits until one arrives or the queue is
    // aborted (then returns false).
    bool Get(TPacketItem& out, bool block);
    void Flush();
    void Abort();
    int Count() const;
    int64_t Bytes() const;
    // Enough buffered: more than 25 packets spanning over a second, or 8 MB.
    bool HasEnough(AVRational timeBase) const;
    // Calls `drained` once, when Get has taken a quarter of the items queued now (at
    // least one). A flush or a later call replaces the wish; an empty queue has none.
    void WakeWhenDrained();

private:
    const std::function<void()> m_drained;
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<TPacketItem> m_items;
    int64_t m_bytes = 0;
    int64_t m_duration = 0;  // in the stream's time base
    int m_wakeAtCount = -1;  // Get calls `m_drained` at this count; -1: no wish
    bool m_abort = false;
};

}  // namespace vistrak::player
