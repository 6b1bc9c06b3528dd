#pragma once
// Packets on their way from the demux thread to a decoder. Each carries the seek
// generation (serial) it was read in, so consumers drop what a seek made stale.
// The queue itself does not block the producer; the demux thread keeps it bounded
// by waiting while every queue holds enough (see HasEnough).
#include "AvHandles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vistrak::player {

struct TPacketItem {
    av::PacketPtr pkt;  // null: end of file for this serial
    int serial = 0;
    int stream = -1;
};

class TPacketQueue {
public:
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

private:
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<TPacketItem> m_items;
    int64_t m_bytes = 0;
    int64_t m_duration = 0;  // in the stream's time base
    bool m_abort = false;
};

} // namespace vistrak::player
