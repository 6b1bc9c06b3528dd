// FindBytesInStream, FindFirstOfEach and TTagSearch against a plain search.
// Input: pattern length (1 byte, the top bit selects case-insensitive), start
// offset (2 bytes, signed), zero bytes in front of the data (2 bytes, modulo
// 4096, times 64, so occurrences cross the search's block boundaries), the
// pattern, then the data.
#include "ByteSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class ZeroPrefixed final : public vistrak::TByteSource {
public:
    ZeroPrefixed(size_t zeros, const std::string& data) : m_zeros(zeros), m_data(data) {}
    int64_t Size() const override { return static_cast<int64_t>(m_zeros + m_data.size()); }
    size_t ReadAt(int64_t off, void* dst, size_t n) override
    {
        if (off < 0 || off >= Size()) return 0;
        n = std::min<size_t>(n, static_cast<size_t>(Size() - off));
        auto* out = static_cast<char*>(dst);
        const size_t at = static_cast<size_t>(off);
        const size_t z = at < m_zeros ? std::min(n, m_zeros - at) : 0;
        std::memset(out, 0, z);
        if (n > z) std::memcpy(out + z, m_data.data() + (at + z - m_zeros), n - z);
        return n;
    }

private:
    size_t m_zeros;
    const std::string& m_data;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    if (size < 5) return 0;
    const bool caseSensitive = !(in[0] & 0x80);
    const size_t plen = (in[0] & 0x3F);
    const int64_t start = static_cast<int16_t>(in[1] | in[2] << 8);
    const size_t zeros = static_cast<size_t>((in[3] | in[4] << 8) % 4096) * 64;  // up to 256 KiB
    if (size < 5 + plen) return 0;
    const std::string pattern(reinterpret_cast<const char*>(in + 5), plen);
    const std::string data(reinterpret_cast<const char*>(in + 5 + plen), size - 5 - plen);

    ZeroPrefixed src(zeros, data);
    const int64_t got = vistrak::FindBytesInStream(src, pattern, caseSensitive, start, static_cast<int64_t>(plen));

    std::string whole = std::string(zeros, '\0') + data;
    std::string needle = pattern;
    if (!caseSensitive) {
        for (char& c : whole) c = Lower(c);
        for (char& c : needle) c = Lower(c);
    }
    int64_t want = -1;
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (plen > 0 && from <= whole.size()) {
        const size_t at = whole.find(needle, from);
        if (at != std::string::npos) want = static_cast<int64_t>(at);
    }
    if (got != want) __builtin_trap();

    // The one-pass search of several patterns: the pattern and its reverse.
    if (caseSensitive && plen > 0) {
        const std::string reversed(pattern.rbegin(), pattern.rend());
        const std::vector<int64_t> both = vistrak::FindFirstOfEach(src, {pattern, reversed}, start);
        const size_t at = from <= whole.size() ? whole.find(reversed, from) : std::string::npos;
        const int64_t wantReversed = at == std::string::npos ? -1 : static_cast<int64_t>(at);
        if (both[0] != want || both[1] != wantReversed) __builtin_trap();
    }
    // Successive searches sharing one block, as the MP4 reader walks its tags:
    // each from one byte after the last find, every eighth from a start taken
    // from the data (ahead of or behind the bytes at hand).
    if (caseSensitive && plen > 0) {
        vistrak::TTagSearch search(src, pattern);
        int64_t from = start;
        for (int step = 0; step < 64; ++step) {
            if (step % 8 == 7 && !data.empty())
                from += (static_cast<int64_t>(
                             static_cast<unsigned char>(data[static_cast<size_t>(step) % data.size()])) -
                         128) *
                        97;
            const size_t at = whole.find(pattern, from < 0 ? 0 : static_cast<size_t>(from));
            const int64_t wantNext = at == std::string::npos ? -1 : static_cast<int64_t>(at);
            const int64_t gotNext = search.Find(from);
            if (gotNext != wantNext) __builtin_trap();
            if (gotNext == -1) break;
            from = gotNext + 1;
        }
    }
    return 0;
}
