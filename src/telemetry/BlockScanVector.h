#pragma once
// The vector pass of the block scan, written once for any vector width: a
// position is a candidate when its first and last bytes match a pattern's, and
// only candidates are compared in full. Included by the SSE2 and the AVX2
// translation units, each with its own vector type (internal linkage).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vistrak::detail {
namespace {

constexpr size_t kMaxVectorPatterns = 8;

// Positions of the step at p where some live pattern of four bytes or more has
// its first four bytes (shorter patterns: every position). Reads up to p + 3 +
// the vector width.
template <class Isa>
uint32_t HeadMask(const char* p, const std::string_view* patterns, const size_t* live, size_t nLive)
{
    using V = typename Isa::V;
    const V b0 = Isa::Load(p), b1 = Isa::Load(p + 1), b2 = Isa::Load(p + 2), b3 = Isa::Load(p + 3);
    uint32_t mask = 0;
    for (size_t n = 0; n < nLive; ++n) {
        const std::string_view pat = patterns[live[n]];
        if (pat.size() < 4) return ~0u;
        const V m = Isa::And(Isa::And(Isa::Eq(b0, Isa::Splat(pat[0])), Isa::Eq(b1, Isa::Splat(pat[1]))),
                             Isa::And(Isa::Eq(b2, Isa::Splat(pat[2])), Isa::Eq(b3, Isa::Splat(pat[3]))));
        mask |= Isa::Mask(m);
    }
    return mask;
}

// Scans from position i over the active patterns until one is found (its
// position is returned, the pattern marked found) or no full step fits
// (returns the first position not examined, with *hit false).
template <class Isa>
size_t VectorPassImpl(const char* block, size_t len, size_t i, size_t longest, const std::string_view* patterns,
                      size_t count, bool* active, int64_t* found, bool* hit)
{
    using V = typename Isa::V;
    size_t live[kMaxVectorPatterns], nLive = 0;
    bool shared = true;  // same first byte and length: the container tags
    for (size_t k = 0; k < count; ++k) {
        if (!active[k]) continue;
        live[nLive++] = k;
        shared = shared && patterns[k].size() == patterns[live[0]].size() && patterns[k][0] == patterns[live[0]][0];
    }
    V first[kMaxVectorPatterns], last[kMaxVectorPatterns];
    // The first four bytes of each pattern as one word: a candidate is checked
    // with one compare per pattern, without a call, since crafted data can make
    // every few bytes a candidate.
    uint32_t head[kMaxVectorPatterns] = {};
    for (size_t n = 0; n < nLive; ++n) {
        first[n] = Isa::Splat(patterns[live[n]][0]);
        last[n] = Isa::Splat(patterns[live[n]].back());
        if (patterns[live[n]].size() >= 4) std::memcpy(&head[n], patterns[live[n]].data(), 4);
    }
    const size_t tail = patterns[live[0]].size() - 1;
    *hit = false;
    // One pattern (a reader seeking its tag): four steps at a time while none
    // holds a candidate; a group with one goes through the step below.
    const bool single = shared && nLive == 1;
    const auto group = [&](size_t at) {
        const auto step = [&](size_t p) {
            return Isa::And(Isa::Eq(Isa::Load(block + p), first[0]), Isa::Eq(Isa::Load(block + p + tail), last[0]));
        };
        return Isa::Mask(Isa::Or(Isa::Or(step(at), step(at + Isa::kWidth)),
                                 Isa::Or(step(at + 2 * Isa::kWidth), step(at + 3 * Isa::kWidth))));
    };
    for (;; i += Isa::kWidth) {
        if (single)
            while (i + 4 * Isa::kWidth + tail <= len && group(i) == 0) i += 4 * Isa::kWidth;
        if (i + longest + Isa::kWidth - 1 > len) break;
        const V a = Isa::Load(block + i);
        uint32_t mask = 0;
        if (shared) {
            const V b = Isa::Load(block + i + tail);
            V any = Isa::Eq(b, last[0]);
            for (size_t n = 1; n < nLive; ++n) any = Isa::Or(any, Isa::Eq(b, last[n]));
            mask = Isa::Mask(Isa::And(Isa::Eq(a, first[0]), any));
        } else {
            for (size_t n = 0; n < nLive; ++n) {
                const V b = Isa::Load(block + i + patterns[live[n]].size() - 1);
                mask |= Isa::Mask(Isa::And(Isa::Eq(a, first[n]), Isa::Eq(b, last[n])));
            }
        }
        // Crafted data can make most positions candidates (bytes that begin and
        // end like a tag). Then the step compares the first four bytes of each
        // pattern too, so that only positions with five matching bytes are left.
        if (__builtin_popcount(mask) > 2 && longest >= 4) mask &= HeadMask<Isa>(block + i, patterns, live, nLive);
        while (mask) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            // j + longest <= len here, so four bytes from j can be read when a
            // pattern is that long.
            uint32_t word = 0;
            if (longest >= 4) std::memcpy(&word, block + j, 4);
            for (size_t n = 0; n < nLive; ++n) {
                const size_t k = live[n];
                const size_t size = patterns[k].size();
                if (size >= 4 && word != head[n]) continue;
                if (size == 4 || std::memcmp(block + j, patterns[k].data(), size) == 0) {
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

}  // namespace

// The same pass with 32-byte AVX2 steps (BlockScanAvx2.cpp, x86-64 only);
// call only where the processor has AVX2.
size_t VectorPassAvx2(const char* block, size_t len, size_t i, size_t longest, const std::string_view* patterns,
                      size_t count, bool* active, int64_t* found, bool* hit);

}  // namespace vistrak::detail
