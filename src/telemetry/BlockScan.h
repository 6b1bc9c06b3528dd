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

} // namespace vistrak::detail
