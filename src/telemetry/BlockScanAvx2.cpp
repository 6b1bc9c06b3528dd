// The block scan's vector pass with 32-byte AVX2 steps. Only the functions of
// this file are built for AVX2 (the library headers are included before the
// target switch, so none of their code is); the scan calls the pass only on
// processors that have AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "BlockScanVector.h"

namespace vistrak::detail {

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr size_t kWidth = 32;
    static V Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V Splat(char c) { return _mm256_set1_epi8(c); }
    static V Eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static uint32_t Mask(V a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
};

}  // namespace

size_t VectorPassAvx2(const char* block, size_t len, size_t i, size_t longest, const std::string_view* patterns,
                      size_t count, bool* active, int64_t* found, bool* hit)
{
    return VectorPassImpl<Avx2>(block, len, i, longest, patterns, count, active, found, hit);
}

}  // namespace vistrak::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
