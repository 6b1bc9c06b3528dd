#pragma once
// UTF-8 as byte strings: the sequences that are valid, and text that is valid
// for a reader that expects UTF-8 (a GPX name, a JSON string).
#include <cstddef>
#include <string>

namespace vistrak {

// Length of the valid UTF-8 sequence at `at` and its code point; 0 when the
// bytes there are not one (overlong, surrogate, above U+10FFFF, cut short).
int Utf8Sequence(const std::string& s, size_t at, char32_t* code);
void AppendUtf8(std::string& out, char32_t code);
// The bytes with each one that is not part of a valid sequence replaced by
// U+FFFD; valid UTF-8 as it is.
std::string ValidUtf8(const std::string& bytes);

}  // namespace vistrak
