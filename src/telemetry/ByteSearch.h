#pragma once
// Searching a recording's bytes for the four-character tags of its telemetry.
#include "ByteSource.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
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
int64_t FindBytesInStream(TByteSource& Stream, std::string_view Pattern, bool CaseSensitive,
                          int64_t StartOffset, int64_t PatternLength,
                          const std::atomic<bool>* stop = nullptr);

// The first occurrence at or after StartOffset of each pattern (-1 when it does
// not occur or is empty), found in one front-to-back pass that ends when all are
// found. Exact comparison. Throws TReadCancelled like FindBytesInStream.
std::vector<int64_t> FindFirstOfEach(TByteSource& Stream, const std::vector<std::string_view>& Patterns,
                                     int64_t StartOffset, const std::atomic<bool>* stop = nullptr);

} // namespace vistrak
