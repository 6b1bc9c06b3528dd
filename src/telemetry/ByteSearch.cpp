#include "ByteSearch.h"

#include "BlockScan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vistrak {

namespace {

// The first block is small, since most searches of the readers end within a few
// kilobytes of their start; blocks then double up to the maximum for long scans.
constexpr size_t kFirstBlock = size_t{32} * 1024;
constexpr size_t kMaxBlock = size_t{1024} * 1024;
// TTagSearch's blocks stay smaller, so that a block is still in the core's own
// cache when the scan reads it after the copy from the file.
constexpr size_t kMaxTagBlock = size_t{256} * 1024;
// Starting positions that TTagSearch tries with the short search before the
// block scan: more than one whole MP4 record.
constexpr size_t kNearSpan = 256;

// Block buffer of the calling thread, kept between searches (at most 1 MiB
// plus a pattern's length), so that the many short searches of the MP4 reader
// do not each allocate and fault in fresh memory.
std::vector<char>& Scratch(size_t size)
{
    thread_local std::vector<char> buf;
    if (buf.size() < size) buf.resize(size);
    return buf;
}

void LowerAscii(char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

}  // namespace

bool SameCharsAt(std::string_view S1, std::string_view S2, int32_t Index1, int32_t Index2, int32_t Count)
{
    if (Count < 0 || Index1 < 1 || Index2 < 1) return false;
    if (static_cast<int64_t>(Index1) - 1 + Count > static_cast<int64_t>(S1.size())) return false;
    if (static_cast<int64_t>(Index2) - 1 + Count > static_cast<int64_t>(S2.size())) return false;
    return S1.compare(static_cast<size_t>(Index1 - 1), static_cast<size_t>(Count), S2, static_cast<size_t>(Index2 - 1),
                      static_cast<size_t>(Count)) == 0;
}

int64_t FindBytesInStream(TByteSource& Stream, std::string_view Pattern, bool CaseSensitive, int64_t StartOffset,
                          int64_t PatternLength, const std::atomic<bool>* stop)
{
    const int64_t start = StartOffset < 0 ? 0 : StartOffset;
    if (PatternLength <= 0 || PatternLength > static_cast<int64_t>(Pattern.size())) return -1;
    const int64_t size = Stream.Size();
    if (start > size || size - start < PatternLength) return -1;

    const size_t plen = static_cast<size_t>(PatternLength);
    std::string pattern(Pattern.substr(0, plen));
    if (!CaseSensitive) LowerAscii(pattern.data(), plen);

    size_t block = std::max(kFirstBlock, plen);
    const size_t maxBlock = std::max(kMaxBlock, plen);
    std::vector<char>& buf = Scratch(maxBlock + plen);
    size_t keep = 0;           // bytes carried over from the previous block
    int64_t bufStart = start;  // file offset of buf[0]
    int64_t pos = start;       // next offset to read
    while (pos < size) {
        if (stop && stop->load(std::memory_order_relaxed)) throw TReadCancelled();
        const size_t got = Stream.ReadAt(pos, buf.data() + keep, block);
        if (got == 0) break;
        if (!CaseSensitive) LowerAscii(buf.data() + keep, got);
        const size_t len = keep + got;
        if (len >= plen) {
            const std::string_view needle(pattern);
            bool active = true;
            int64_t at = -1;
            detail::ScanBlock(buf.data(), len, &needle, 1, &active, &at);
            if (!active) return bufStart + at;
        }
        pos += static_cast<int64_t>(got);
        // Carry the tail that may hold the beginning of an occurrence.
        const size_t newKeep = std::min(len, plen - 1);
        std::memmove(buf.data(), buf.data() + len - newKeep, newKeep);
        keep = newKeep;
        bufStart = pos - static_cast<int64_t>(newKeep);
        block = std::min(block * 2, maxBlock);
    }
    return -1;
}

std::vector<int64_t> FindFirstOfEach(TByteSource& Stream, const std::vector<std::string_view>& Patterns,
                                     int64_t StartOffset, const std::atomic<bool>* stop)
{
    const size_t count = Patterns.size();
    std::vector<int64_t> result(count, -1);
    std::unique_ptr<bool[]> active(new bool[count]);
    size_t longest = 0, remaining = 0;
    for (size_t k = 0; k < count; ++k) {
        active[k] = !Patterns[k].empty();
        remaining += active[k];
        longest = std::max(longest, Patterns[k].size());
    }
    const int64_t start = StartOffset < 0 ? 0 : StartOffset;
    const int64_t size = Stream.Size();
    size_t block = kFirstBlock;
    std::vector<char>& buf = Scratch(kMaxBlock + longest);
    std::vector<int64_t> found(count, -1);
    size_t keep = 0;
    int64_t bufStart = start;
    int64_t pos = start;
    while (remaining > 0 && pos < size) {
        if (stop && stop->load(std::memory_order_relaxed)) throw TReadCancelled();
        const size_t got = Stream.ReadAt(pos, buf.data() + keep, block);
        if (got == 0) break;
        const size_t len = keep + got;
        detail::ScanBlock(buf.data(), len, Patterns.data(), count, active.get(), found.data());
        for (size_t k = 0; k < count; ++k) {
            if (!active[k] && result[k] == -1 && !Patterns[k].empty()) {
                result[k] = bufStart + found[k];
                --remaining;
            }
        }
        pos += static_cast<int64_t>(got);
        const size_t newKeep = std::min(len, longest - 1);
        std::memmove(buf.data(), buf.data() + len - newKeep, newKeep);
        keep = newKeep;
        bufStart = pos - static_cast<int64_t>(newKeep);
        block = std::min(block * 2, kMaxBlock);
    }
    return result;
}

TTagSearch::TTagSearch(TByteSource& source, std::string_view pattern, const std::atomic<bool>* stop)
    : m_source(source), m_pattern(pattern), m_stop(stop), m_size(source.Size()), m_block(kFirstBlock)
{
}

int64_t TTagSearch::Find(int64_t from)
{
    const size_t plen = m_pattern.size();
    if (from < 0) from = 0;
    if (plen == 0 || from >= m_size || m_size - from < static_cast<int64_t>(plen)) return -1;
    // A start outside the bytes at hand begins a new block there.
    if (from < m_bufStart || from > m_bufStart + static_cast<int64_t>(m_len)) {
        m_bufStart = from;
        m_len = 0;
        m_block = kFirstBlock;
    }
    const std::string_view needle(m_pattern);
    for (;;) {
        const size_t off = static_cast<size_t>(from - m_bufStart);
        if (m_len >= off + plen) {
            // The next tag of a file packed with tags lies a few bytes on: a short
            // search finds it without the block scan's setup; a longer one goes on
            // with the block scan.
            size_t near = 0;
            const size_t at = detail::FindNear(m_buf.data() + off, m_len - off, needle, kNearSpan, &near);
            if (at != SIZE_MAX) return from + static_cast<int64_t>(at);
            if (m_len - off >= near + plen) {
                bool active = true;
                int64_t far = -1;
                detail::ScanBlock(m_buf.data() + off + near, m_len - off - near, &needle, 1, &active, &far);
                if (!active) return from + static_cast<int64_t>(near) + far;
            }
        }
        const int64_t next = m_bufStart + static_cast<int64_t>(m_len);
        if (next >= m_size) return -1;
        // Keep only the tail that may hold the beginning of an occurrence.
        const size_t keepFrom = std::max(off, m_len >= plen ? m_len - (plen - 1) : size_t{0});
        if (m_len > keepFrom) std::memmove(m_buf.data(), m_buf.data() + keepFrom, m_len - keepFrom);
        m_bufStart += static_cast<int64_t>(keepFrom);
        m_len -= keepFrom;
        from = std::max(from, m_bufStart);
        if (m_stop && m_stop->load(std::memory_order_relaxed)) throw TReadCancelled();
        if (m_buf.size() < m_len + m_block) m_buf.resize(m_len + m_block);
        const size_t got = m_source.ReadAt(next, m_buf.data() + m_len, m_block);
        if (got == 0) return -1;
        m_len += got;
        m_block = std::min(m_block * 2, kMaxTagBlock);
    }
}

const uint8_t* TTagSearch::Held(int64_t off, size_t n) const
{
    if (off >= m_bufStart && off - m_bufStart + static_cast<int64_t>(n) <= static_cast<int64_t>(m_len))
        return reinterpret_cast<const uint8_t*>(m_buf.data() + (off - m_bufStart));
    return nullptr;
}

size_t TTagSearch::ReadAt(int64_t off, void* dst, size_t n)
{
    if (off >= m_bufStart && off - m_bufStart + static_cast<int64_t>(n) <= static_cast<int64_t>(m_len)) {
        std::memcpy(dst, m_buf.data() + (off - m_bufStart), n);
        return n;
    }
    return m_source.ReadAt(off, dst, n);
}

}  // namespace vistrak
