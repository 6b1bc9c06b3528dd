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
constexpr size_t kMaxPatterns = kMaxVectorPatterns;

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
