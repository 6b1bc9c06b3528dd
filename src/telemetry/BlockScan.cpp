/*
 * Searches a block in memory for byte patterns, either several at once or one expected close by.
 * The multi-pattern scan repeats a vector pass that stops at each hit, then hands the positions
 * too near the end for a full step to memmem. Both stages share the caller's active and found
 * arrays, so a pattern found early is not searched again. The near search stands apart and reports
 * how far it got, so that a caller can go on from there.
 */
#include "BlockScan.h"

#include "BlockScanVector.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vistrak::detail {

namespace {

// First occurrence of each active pattern from position `from` by memmem (the
// last few positions of a block, and machines without SSE2).
void ScanRest(const char* block, size_t len, size_t from, const std::string_view* patterns, size_t count, bool* active,
              int64_t* found)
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
constexpr size_t kMaxPatterns = kMaxVectorPatterns;

// Mask gives one bit per byte, bit n for the byte at p + n, so the lowest set bit is the earliest
// candidate of a step. Load accepts unaligned addresses, which the pass needs because it starts at
// any position.
struct Sse2 {
    using V = __m128i;
    static constexpr size_t kWidth = 16;
    static V Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V Splat(char c) { return _mm_set1_epi8(c); }
    static V Eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static uint32_t Mask(V a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
};

size_t VectorPass(const char* block, size_t len, size_t i, size_t longest, const std::string_view* patterns,
                  size_t count, bool* active, int64_t* found, bool* hit)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        // The 32-byte steps stop earlier near the end; 16-byte steps take the rest.
        i = VectorPassAvx2(block, len, i, longest, patterns, count, active, found, hit);
        if (*hit) return i;
    }
#endif
    return VectorPassImpl<Sse2>(block, len, i, longest, patterns, count, active, found, hit);
}
#endif

}  // namespace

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
        // The pass reads its first active pattern without checking that there is one, so it must
        // not be called with none left.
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
            // Going on at + 1 loses nothing: the pass marks every active pattern that matches at
            // the hit, so two patterns that both begin at 40 are found together and the scan
            // resumes at 41.
            i = at + 1;
        }
        if (remaining == 0) return;
    }
#endif
    ScanRest(block, len, i, patterns, count, active, found);
}

namespace {

// The pattern at p, compared as two overlapping words when it has 4 to 8 bytes.
inline bool MatchesAt(const char* p, std::string_view pattern)
{
    const size_t size = pattern.size();
    // For 6 bytes the two words cover bytes 0-3 and 2-5. Below 4 the second word would start
    // before p, and above 8 the bytes between the words would go unchecked.
    if (size < 4 || size > 8) return std::memcmp(p, pattern.data(), size) == 0;
    uint32_t a, b, pa, pb;
    std::memcpy(&a, p, 4);
    std::memcpy(&pa, pattern.data(), 4);
    std::memcpy(&b, p + size - 4, 4);
    std::memcpy(&pb, pattern.data() + size - 4, 4);
    return a == pa && b == pb;
}

}  // namespace

size_t FindNear(const char* block, size_t len, std::string_view pattern, size_t span, size_t* examined)
{
    const size_t size = pattern.size();
    *examined = 0;
    if (len < size) return SIZE_MAX;
    const size_t starts = len - size + 1;  // positions where an occurrence fits
    const size_t end = std::min(starts, span);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(pattern[0]), last = _mm_set1_epi8(pattern[size - 1]);
    // The bound also covers the second load, which ends at i + size + 15, at most len. A step may
    // run past the span: with a span of 250, sixteen steps examine 256 positions if the block is
    // long enough.
    for (; i < end && i + 16 <= starts; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + size - 1));
        uint32_t mask = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (MatchesAt(block + j, pattern)) return j;
        }
    }
#endif
    for (; i < end; ++i)
        if (block[i] == pattern[0] && MatchesAt(block + i, pattern)) return i;
    *examined = i;
    return SIZE_MAX;
}

}  // namespace vistrak::detail
