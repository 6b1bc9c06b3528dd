/*
 * Writes the file front to back in one pass: box and chunk sizes are worked out from the
 * parameters beforehand, so none has to be patched while the media data streams out. All filler
 * comes from one seeded Random, so the same parameters repeat the same filler. MP4 records go
 * between stretches of filler during that pass, and MovieBox may then index them. For MOV and AVI
 * the file is finished and closed first, and the telemetry is added afterwards by the functions of
 * TelemetryInject.
 */
#include "SyntheticRecording.h"

#include "DriveSimulation.h"
#include "FreeGpsEncode.h"
#include "TelemetryEncode.h"
#include "TelemetryInject.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace vistrak::cardgen {

namespace {

class Random {
public:
    // The xorshift state must not be zero, because zero only yields more zeros. Adding 1 turns
    // seed 0 into state 1, and the multiplication spreads neighbouring seeds far apart.
    explicit Random(uint64_t seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uses all eight bytes of a draw while it can, then one draw for each leftover byte: 13 bytes
    // take one draw for the first 8 and five more for the rest. Splitting a request differently
    // can therefore change the bytes that follow.
    void Fill(char* p, size_t n)
    {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint64_t v = Next();
            std::copy_n(reinterpret_cast<const char*>(&v), 8, p + i);
        }
        for (; i < n; ++i) p[i] = static_cast<char>(Next());
    }

private:
    uint64_t Next()
    {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 7;
        m_s ^= m_s << 17;
        return m_s;
    }
    uint64_t m_s;
};

void PutBE32(std::string& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLE32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Random bytes hold a 4-byte tag about once in 4 GiB; a recording of a few
// hundred megabytes would often carry a false "gps0" that ends the reading.
// Such chance tags are broken up (within each block; one across two blocks is
// left alone, a chance of a few in a million per gigabyte).
void BreakChanceTags(char* p, size_t n)
{
    for (const char* tag : {"gpsa", "gps0", "gsea", "gsen", "freeGPS"}) {
        const size_t len = std::strlen(tag);
        char* at = p;
        // The condition keeps a whole tag's length inside the block, so a block shorter than the
        // tag is not searched.
        while (static_cast<size_t>(at - p) + len <= n) {
            char* hit = static_cast<char*>(::memmem(at, n - static_cast<size_t>(at - p), tag, len));
            if (!hit) break;
            // Flips the case of the second letter, so "gps0" becomes "gPs0"; the length of the
            // data stays the same, as the sizes already written require.
            hit[1] = static_cast<char>(hit[1] ^ 0x20);
            at = hit + 1;
        }
    }
}

// Writes n random bytes.
void WriteRandom(std::ofstream& out, Random& rnd, uint64_t n)
{
    // Working in 1 MiB blocks keeps memory use flat for any n. The block size is a multiple of 8,
    // so only the last block of a call can reach Fill's byte-by-byte tail.
    std::vector<char> block(1 << 20);
    while (n > 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, block.size()));
        rnd.Fill(block.data(), k);
        BreakChanceTags(block.data(), k);
        out.write(block.data(), static_cast<std::streamsize>(k));
        n -= k;
    }
}

// The movie box: its header and, when given, a "gps " atom listing the record
// atoms (offset and size of each).
std::string MovieBox(const std::vector<uint64_t>& atomOffsets = {})
{
    std::string mvhd;
    // The size counts the whole box: 8 bytes of size and type plus the 100 zero bytes.
    PutBE32(mvhd, 108);
    mvhd += "mvhd";
    mvhd += std::string(100, '\0');
    if (!atomOffsets.empty()) {
        std::string index;
        PutBE32(index, 0x00000101);
        PutBE32(index, static_cast<uint32_t>(atomOffsets.size()));
        for (uint64_t off : atomOffsets) {
            PutBE32(index, static_cast<uint32_t>(off));
            PutBE32(index, kFreeGpsAtomSize);
        }
        // Sizes include the 8-byte header of the atom itself. For 60 records the index holds 8 +
        // 60 * 8 = 488 bytes, the atom takes 496, and the movie box becomes 8 + 108 + 496 = 612.
        PutBE32(mvhd, static_cast<uint32_t>(8 + index.size()));
        mvhd += "gps " + index;
    }
    std::string moov;
    PutBE32(moov, static_cast<uint32_t>(8 + mvhd.size()));
    return moov + "moov" + mvhd;
}

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

bool WriteSyntheticRecording(const std::string& path, const TSyntheticSpec& params, std::string* error)
{
    TFreeGpsWriteLayout layout = TFreeGpsWriteLayout::Long;
    const bool otherLayout = params.strContainer == "MP4" && !params.strMp4Layout.empty();
    // The name is checked before the file is opened, so an unknown layout leaves an existing file
    // as it was.
    if (otherLayout && !FreeGpsWriteLayoutNamed(params.strMp4Layout, layout))
        return Fail(error, "unknown MP4 layout " + params.strMp4Layout);
    Random rnd(params.iSeed);
    const int seconds = std::max(1, params.iSeconds);
    const TDriveSimulation drive(seconds + 2, seconds / 2.0);
    const TClock clock0 = 1716381296;  // 2024-05-22 12:34:56
    {
        // The stream lives in its own block so that it is flushed and closed before the telemetry
        // functions open the same path again; AppendAviTelemetry compares the file's size with the
        // RIFF size.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return Fail(error, "cannot write " + path);
        if (params.strContainer == "AVI") {
            // RIFF form: header list, then the media data in '00dc' chunks.
            constexpr uint64_t kChunk = uint64_t{64} * 1024;
            // Rounds up to whole chunks: 100000 bytes become 2 chunks, or 131072 bytes of media
            // data.
            const uint64_t chunks = (params.iMediaBytes + kChunk - 1) / kChunk;
            std::string hdrl = "hdrl";
            hdrl += "avih";
            PutLE32(hdrl, 56);
            hdrl += std::string(56, '\0');
            std::string head = "LIST";
            PutLE32(head, static_cast<uint32_t>(hdrl.size()));
            head += hdrl;
            // Counts the "movi" type and, for each chunk, its 8-byte header. The default 1 MiB
            // gives 16 chunks and 4 + 16 * 65544 = 1048708.
            const uint64_t moviSize = 4 + chunks * (8 + kChunk);
            // RIFF sizes are 32-bit fields, so the form has to fit before anything is written.
            if (moviSize + head.size() + 16 > UINT32_MAX) return Fail(error, "AVI media data too large");
            std::string riff = "RIFF";
            PutLE32(riff, static_cast<uint32_t>(4 + head.size() + 8 + moviSize));
            riff += "AVI " + head + "LIST";
            PutLE32(riff, static_cast<uint32_t>(moviSize));
            riff += "movi";
            out << riff;
            for (uint64_t i = 0; i < chunks; ++i) {
                std::string h = "00dc";
                PutLE32(h, static_cast<uint32_t>(kChunk));
                out << h;
                WriteRandom(out, rnd, kChunk);
            }
        } else if (params.strContainer == "MOV" || params.strContainer == "MP4") {
            const bool mp4 = params.strContainer == "MP4";
            std::string ftyp;
            PutBE32(ftyp, 20);
            ftyp += mp4 ? "ftypisom" : "ftypqt  ";
            ftyp += std::string(8, '\0');
            const uint64_t atoms = mp4 ? static_cast<uint64_t>(seconds) * kFreeGpsAtomSize : 0;
            // Covers the 16-byte header, the filler and the records. It holds only if each encoded
            // atom is exactly kFreeGpsAtomSize bytes long.
            const uint64_t mdatSize = 16 + params.iMediaBytes + atoms;
            std::string mdat;
            PutBE32(mdat, 1);  // 64-bit size follows
            mdat += "mdat";
            PutBE32(mdat, static_cast<uint32_t>(mdatSize >> 32));
            PutBE32(mdat, static_cast<uint32_t>(mdatSize));
            out << ftyp << mdat;
            std::vector<uint64_t> listed;
            if (mp4) {
                // One record a second, evenly spread through the media data.
                const uint64_t stride = params.iMediaBytes / static_cast<uint64_t>(seconds);
                // File offset of the next byte to write, kept in step with the output by hand. It
                // starts at 20 + 16 = 36.
                uint64_t at = ftyp.size() + mdat.size();
                for (int k = 0; k < seconds; ++k) {
                    // The last second also takes the remainder of the division. With 1 MiB over 60
                    // seconds the stride is 17476, and the last stretch is 17476 + 16 = 17492
                    // bytes.
                    const uint64_t media = k + 1 == seconds ? params.iMediaBytes - stride * (seconds - 1) : stride;
                    WriteRandom(out, rnd, media);
                    at += media;
                    if (otherLayout) {
                        out << EncodeFreeGpsLayoutAtom(layout, drive, k, clock0 + k, true);
                        // An index entry has 32 bits for the offset, which here is the start of
                        // the atom, at its size field.
                        if (layout == TFreeGpsWriteLayout::Compact && at <= UINT32_MAX) listed.push_back(at);
                    } else {
                        out << EncodeFreeGpsAtom(drive, k, clock0 + k);
                    }
                    at += kFreeGpsAtomSize;
                }
            } else {
                WriteRandom(out, rnd, params.iMediaBytes);
            }
            out << MovieBox(listed);
        } else {
            return Fail(error, "unknown container " + params.strContainer);
        }
        if (!out) return Fail(error, "cannot write " + path);
    }
    // The MP4 records are already in the file, so nothing is appended.
    if (params.strContainer == "MP4") return true;
    const std::string gps = GpsRecords(drive, 0, seconds, clock0);
    const std::string gsen = GSensorSamples(drive, 0, seconds);
    return params.strContainer == "MOV" ? AppendMovTelemetry(path, gps, gsen, error)
                                        : AppendAviTelemetry(path, gps, gsen, error);
}

}  // namespace vistrak::cardgen
