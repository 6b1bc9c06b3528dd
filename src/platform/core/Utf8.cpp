/*
 * Decodes, encodes and repairs UTF-8. Utf8Sequence checks one sequence strictly and returns its
 * length, or 0 when it is malformed; ValidUtf8 steps through a string with it, copies good
 * sequences unchanged and has AppendUtf8 write U+FFFD for bad bytes.
 */
#include "Utf8.h"

namespace vistrak {

int Utf8Sequence(const std::string& s, size_t at, char32_t* code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    int length;
    char32_t c;
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below
    // 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (at + static_cast<size_t>(length) > s.size()) return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(at + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length and refuses overlong forms: E0 80 80 decodes to 0, below
    // 0x800. Surrogates and values past 0x10FFFF are refused too.
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *code = c;
    return length;
}

void AppendUtf8(std::string& out, char32_t code)
{
    const char32_t c = code;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ValidUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = Utf8Sequence(bytes, at, &code);
        if (length == 0) {
            AppendUtf8(out, 0xFFFD);
            // Only one byte is skipped, so a good sequence right after a bad byte is kept; a
            // cut-off E2 82 gives two replacement characters.
            ++at;
        } else {
            out.append(bytes, at, static_cast<size_t>(length));
            at += static_cast<size_t>(length);
        }
    }
    return out;
}

}  // namespace vistrak
