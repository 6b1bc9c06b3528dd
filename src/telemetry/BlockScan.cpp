#include "BlockScan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vistrak::detail {

namespace {

// First occurrence of each active pattern from position `from` by memmem (the
// last few positions of a block, and machines without SSE2).
void ScanRest(const char* block, size_t len, size_t from, const std::string_view* patterns, size_t count,
              bool* active, int64_t* found)
{
    for (size_t k = 0; k < count; ++k) {
        if (!active[k] || from >= len) continue;
        const void* hit = ::memmem(block + from, len - from, patterns[k].data(), patterns[k].size());
        if (hit) {
            found[k] = static_cast<const char*>(hit) - block;
            active[k] = false;
        }
    }
}

#if defined(__SSE2__)
constexpr size_t kMaxPatterns = 8;

// Vector pass from position i over the active patterns until one is found (its
// position is returned, the pattern marked found) or no 16-byte step fits
// (returns the first position not examined, with *hit false).
size_t VectorPass(const char* block, size_t len, size_t i, size_t longest, const std::string_view* patterns,
                  size_t count, bool* active, int64_t* found, bool* hit)
{
    size_t live[kMaxPatterns], nLive = 0;
    bool shared = true;  // same first byte and length: the container tags
    for (size_t k = 0; k < count; ++k) {
        if (!active[k]) continue;
        live[nLive++] = k;
        shared = shared && patterns[k].size() == patterns[live[0]].size() && patterns[k][0] == patterns[live[0]][0];
    }
    __m128i first[kMaxPatterns], last[kMaxPatterns];
    for (size_t n = 0; n < nLive; ++n) {
        first[n] = _mm_set1_epi8(patterns[live[n]][0]);
        last[n] = _mm_set1_epi8(patterns[live[n]].back());
    }
    const size_t tail = patterns[live[0]].size() - 1;
    *hit = false;
    for (; i + longest + 15 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        unsigned mask = 0;
        if (shared) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + tail));
            __m128i any = _mm_cmpeq_epi8(b, last[0]);
            for (size_t n = 1; n < nLive; ++n) any = _mm_or_si128(any, _mm_cmpeq_epi8(b, last[n]));
            mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first[0]), any)));
        } else {
            for (size_t n = 0; n < nLive; ++n) {
                const __m128i b =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + patterns[live[n]].size() - 1));
                mask |= static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first[n]), _mm_cmpeq_epi8(b, last[n]))));
            }
        }
        while (mask) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            for (size_t n = 0; n < nLive; ++n) {
                const size_t k = live[n];
                if (std::memcmp(block + j, patterns[k].data(), patterns[k].size()) == 0) {
                    found[k] = static_cast<int64_t>(j);
                    active[k] = false;
                    *hit = true;
                }
            }
            if (*hit) return j;
        }
    }
    return i;
}
#endif

} // namespace

void ScanBlock(const char* block, size_t len, const std::string_view* patterns, size_t count, bool* active,
               int64_t* found)
{
    size_t longest = 0;
    size_t remaining = 0;
    for (size_t k = 0; k < count; ++k) {
        longest = std::max(longest, patterns[k].size());
        remaining += active[k];
    }
    size_t i = 0;
#if defined(__SSE2__)
    if (count <= kMaxPatterns) {
        while (remaining > 0) {
            bool hit = false;
            const size_t at = VectorPass(block, len, i, longest, patterns, count, active, found, &hit);
            if (!hit) {
                i = at;
                break;
            }
            // Go on with the patterns still missing from the next position.
            remaining = 0;
            for (size_t k = 0; k < count; ++k) remaining += active[k];
            i = at + 1;
        }
        if (remaining == 0) return;
    }
#endif
    ScanRest(block, len, i, patterns, count, active, found);
}

} // namespace vistrak::detail
