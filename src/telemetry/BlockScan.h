#pragma once
// Finding byte patterns in a block in memory, 16 bytes a step: a position is a
// candidate when its first and last bytes match a pattern's (SSE2 compares), and
// only candidates are compared in full. Several patterns are found in one pass.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vistrak::detail {

// For each pattern k with active[k], finds its first occurrence in
// block[0, len) and stores it in found[k] (clearing active[k]). Patterns that do
// not occur keep active[k] and found[k]. Patterns must not be empty.
void ScanBlock(const char* block, size_t len, const std::string_view* patterns, size_t count, bool* active,
               int64_t* found);

// Searches one pattern (not empty) over the first `span` starting positions of
// block[0, len) or a few more, in 16-byte steps set up in a handful of
// instructions: the search for a tag that follows closely after the previous one.
// Returns the first occurrence's position, or SIZE_MAX with *examined set to the
// number of leading positions that hold none (ScanBlock takes over from there).
size_t FindNear(const char* block, size_t len, std::string_view pattern, size_t span, size_t* examined);

}  // namespace vistrak::detail
