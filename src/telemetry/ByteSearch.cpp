#include "ByteSearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vistrak {

namespace {

// The first block is small, since most searches of the readers end within a few
// kilobytes of their start; blocks then double up to the maximum for long scans.
constexpr size_t kFirstBlock = 32 * 1024;
constexpr size_t kMaxBlock = 1024 * 1024;

void LowerAscii(char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

} // namespace

bool SameCharsAt(std::string_view S1, std::string_view S2, int32_t Index1, int32_t Index2, int32_t Count)
{
    if (Count < 0 || Index1 < 1 || Index2 < 1) return false;
    if (static_cast<int64_t>(Index1) - 1 + Count > static_cast<int64_t>(S1.size())) return false;
    if (static_cast<int64_t>(Index2) - 1 + Count > static_cast<int64_t>(S2.size())) return false;
    return S1.compare(static_cast<size_t>(Index1 - 1), static_cast<size_t>(Count), S2,
                      static_cast<size_t>(Index2 - 1), static_cast<size_t>(Count)) == 0;
}

int64_t FindBytesInStream(TByteSource& Stream, std::string_view Pattern, bool CaseSensitive,
                          int64_t StartOffset, int64_t PatternLength, const std::atomic<bool>* stop)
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
    std::vector<char> buf;
    size_t keep = 0;           // bytes carried over from the previous block
    int64_t bufStart = start;  // file offset of buf[0]
    int64_t pos = start;       // next offset to read
    while (pos < size) {
        if (stop && stop->load(std::memory_order_relaxed)) throw TReadCancelled();
        if (buf.size() < keep + block) buf.resize(keep + block);
        const size_t got = Stream.ReadAt(pos, buf.data() + keep, block);
        if (got == 0) break;
        if (!CaseSensitive) LowerAscii(buf.data() + keep, got);
        const size_t len = keep + got;
        if (len >= plen) {
            const void* hit = ::memmem(buf.data(), len, pattern.data(), plen);
            if (hit) return bufStart + (static_cast<const char*>(hit) - buf.data());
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

} // namespace vistrak
