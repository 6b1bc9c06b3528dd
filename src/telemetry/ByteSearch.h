#pragma once
// Searching a recording's bytes for the four-character tags of its telemetry.
#include "ByteSource.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vistrak {

// Thrown by the search (and so by the readers) when the stop flag it was given
// is set; checked between blocks.
struct TReadCancelled : std::runtime_error {
    TReadCancelled() : std::runtime_error("telemetry reading cancelled") {}
};

// True when the Count characters of S1 from 1-based position Index1 equal those
// of S2 from Index2. A range that leaves either string compares unequal.
bool SameCharsAt(std::string_view S1, std::string_view S2, int32_t Index1, int32_t Index2, int32_t Count);

// Offset of the first occurrence of the first PatternLength bytes of Pattern at
// or after StartOffset (a negative start counts as 0), or -1 when there is none,
// when PatternLength <= 0 or exceeds the pattern, or when fewer than PatternLength
// bytes follow the start. CaseSensitive false compares ASCII letters without
// regard to case (other bytes exactly). The stream is read front to back in
// blocks of at most 1 MiB; an occurrence across two blocks is found. When stop is
// given and becomes true, TReadCancelled is thrown before the next block.
int64_t FindBytesInStream(TByteSource& Stream, std::string_view Pattern, bool CaseSensitive, int64_t StartOffset,
                          int64_t PatternLength, const std::atomic<bool>* stop = nullptr);

// The first occurrence at or after StartOffset of each pattern (-1 when it does
// not occur or is empty), found in one front-to-back pass that ends when all are
// found. Exact comparison. Throws TReadCancelled like FindBytesInStream.
std::vector<int64_t> FindFirstOfEach(TByteSource& Stream, const std::vector<std::string_view>& Patterns,
                                     int64_t StartOffset, const std::atomic<bool>* stop = nullptr);

// Successive searches for one pattern over one source that share their block:
// a search that starts inside the bytes already read goes on there instead of
// reading a fresh block, so finding every tag of a file packed with tags reads
// the file once. The bytes right after a tag (a record) are taken from the same
// block when it holds them. Exact comparison.
class TTagSearch {
public:
    TTagSearch(TByteSource& source, std::string_view pattern, const std::atomic<bool>* stop = nullptr);

    // Offset of the first occurrence at or after `from` (a negative start counts
    // as 0), or -1. Fastest when each start lies at or after the previous find.
    // Throws TReadCancelled like FindBytesInStream.
    int64_t Find(int64_t from);
    // Copies up to n bytes from offset off, as TByteSource::ReadAt does.
    size_t ReadAt(int64_t off, void* dst, size_t n);
    // The n bytes from offset off where the block at hand holds them all, else
    // null; valid until the next Find.
    const uint8_t* Held(int64_t off, size_t n) const;

private:
    TByteSource& m_source;
    std::string m_pattern;
    const std::atomic<bool>* m_stop;
    int64_t m_size;
    std::vector<char> m_buf;
    int64_t m_bufStart = 0;  // file offset of m_buf[0]
    size_t m_len = 0;        // bytes of m_buf that hold file data
    size_t m_block;          // size of the next read
};

}  // namespace vistrak
