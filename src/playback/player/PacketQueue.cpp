// Packet queue between the demux thread and the decoders.
#include "PacketQueue.h"

#include <algorithm>

namespace vistrak::player {

void TPacketQueue::Put(TPacketItem item)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_abort) return;
    // An end-of-file item has no packet and adds nothing to the totals, but it counts as an item.
    if (item.pkt) {
        m_bytes += item.pkt->size;
        m_duration += item.pkt->duration;
    }
    m_items.push_back(std::move(item));
    m_cond.notify_one();
}

bool TPacketQueue::Get(TPacketItem& out, bool block)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (block) m_cond.wait(lock, [this] { return m_abort || !m_items.empty(); });
    if (m_abort || m_items.empty()) return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    if (out.pkt) {
        m_bytes -= out.pkt->size;
        m_duration -= out.pkt->duration;
    }
    const bool wake = m_wakeAtCount >= 0 && static_cast<int>(m_items.size()) <= m_wakeAtCount;
    // The wish is cleared under the lock, so one call of WakeWhenDrained leads to one callback at
    // most.
    if (wake) m_wakeAtCount = -1;
    // The callback takes its owner's lock, so it must run after this one is released.
    lock.unlock();
    if (wake && m_drained) m_drained();
    return true;
}

void TPacketQueue::WakeWhenDrained()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int count = static_cast<int>(m_items.size());
    // With 40 items the callback comes at 30 left; with 3 it comes at 2, as at least one must go.
    m_wakeAtCount = count > 0 ? count - std::max(1, count / 4) : -1;
}

void TPacketQueue::Flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_items.clear();
    m_bytes = 0;
    m_duration = 0;
    m_wakeAtCount = -1;
}

void TPacketQueue::Abort()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_abort = true;
    m_items.clear();
    m_bytes = 0;
    m_duration = 0;
    m_cond.notify_all();
}

int TPacketQueue::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_items.size());
}

int64_t TPacketQueue::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}

bool TPacketQueue::HasEnough(AVRational timeBase) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An aborted queue takes no more items, so a reader must not wait for it to fill.
    if (m_abort) return true;
    if (m_bytes > int64_t{8} * 1024 * 1024) return true;
    if (m_items.size() <= 25) return false;
    // Packets without durations sum up to zero; then the count alone decides. With a time base of
    // 1/90000, the sum must exceed 90,000.
    return m_duration <= 0 || av_q2d(timeBase) * static_cast<double>(m_duration) > 1.0;
}

}  // namespace vistrak::player
