/*
 * Edits an MP4 in place by loading its movie box into memory, changing it there, cutting the file
 * at the box's old start and appending the new tail. Media data in front of the movie box never
 * moves, so the chunk offsets of existing tracks stay valid. The editing functions need the movie
 * box to be the last one. AddTrack and AppendTopLevelBox leave another box behind it, so changes
 * to the movie box have to come before them.
 */
#include "IsoTrackWriter.h"

#include <filesystem>
#include <fstream>

namespace vistrak::cardgen {

namespace {

// MP4 times count from 1904, Unix times from 1970; the gap is 24107 days of 86400 seconds.
constexpr int64_t kSeconds1904To1970 = 2082844800;

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// The caller makes sure four bytes exist at this position. The cast to uint8_t keeps bytes above
// 0x7F from being sign-extended.
uint32_t Get32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

void Set32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The movie box (last top-level box, 32-bit size) and its offset.
bool ReadMovie(const std::string& path, std::string& moov, uint64_t& offset, std::string* error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot open " + path);
    const uint64_t size = std::filesystem::file_size(path);
    uint64_t at = 0;
    while (at + 8 <= size) {
        char h[8];
        f.seekg(static_cast<std::streamoff>(at));
        if (!f.read(h, 8)) break;
        const std::string head(h, 8);
        uint64_t boxSize = Get32(head, 0);
        // A size of 1 means that the real size follows as 64 bits; 0 means that the box runs to
        // the end of the file.
        if (boxSize == 1) {
            char l[8];
            if (!f.read(l, 8)) break;
            const std::string large(l, 8);
            boxSize = static_cast<uint64_t>(Get32(large, 0)) << 32 | Get32(large, 4);
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        // A size below 8 could not even hold the header and might stop the walk from advancing;
        // one past the end of the file cannot be followed.
        if (boxSize < 8 || at + boxSize > size) break;
        if (head.compare(4, 4, "moov") == 0) {
            // WriteTail cuts everything from the movie box on, so a box behind it would be lost.
            if (at + boxSize != size) return Fail(error, "the movie box is not the last box: " + path);
            // The editors later rewrite the size in the first four bytes, so it has to be a plain
            // 32-bit size; the special values 0 and 1 are refused here too.
            if (Get32(head, 0) != boxSize) return Fail(error, "64-bit movie box: " + path);
            moov.assign(boxSize, '\0');
            f.seekg(static_cast<std::streamoff>(at));
            if (!f.read(moov.data(), static_cast<std::streamsize>(boxSize))) return Fail(error, "cannot read " + path);
            offset = at;
            return true;
        }
        at += boxSize;
    }
    return Fail(error, "no movie box at the end of " + path);
}

// Offset of the mvhd payload inside the movie box (mvhd is its first child).
bool MvhdPayload(const std::string& moov, size_t& at)
{
    // The sizes are the movie header, the mvhd header and a version 0 mvhd payload. Byte 12 is the
    // type of the first child and byte 16 its version; version 1 has wider time fields, so the
    // fixed offsets used below would not fit it.
    if (moov.size() < 8 + 8 + 100 || moov.compare(12, 4, "mvhd") != 0 || moov[16] != 0) return false;
    at = 16;
    return true;
}

// Does nothing for a time of zero or less, or when the mvhd is not version 0; the caller's edit
// then goes ahead with the old times. Creation is at payload offset 4, modification at 8.
void SetCreationTime(std::string& moov, int64_t utc)
{
    size_t p;
    if (utc <= 0 || !MvhdPayload(moov, p)) return;
    const auto t = static_cast<uint32_t>(utc + kSeconds1904To1970);
    Set32(moov, p + 4, t);
    Set32(moov, p + 8, t);
}

// Shortens the file before writing, so callers finish all their checks first.
bool WriteTail(const std::string& path, uint64_t offset, const std::string& tail, std::string* error)
{
    std::error_code ec;
    std::filesystem::resize_file(path, offset, ec);
    if (ec) return Fail(error, "cannot shorten " + path);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    return out.good() || Fail(error, "cannot write " + path);
}

// The identity transform: 0x00010000 is 1.0 in 16.16 fixed point, and the last value is 1.0 in
// 2.30.
std::string Matrix()
{
    std::string m;
    for (uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) PutBE32u(m, v);
    return m;
}

}  // namespace

void PutBE16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v >> 8));
    b.push_back(static_cast<char>(v & 0xFF));
}

void PutBE32u(std::string& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The size includes its own 8 header bytes: a payload of 12 gives 20.
std::string IsoBox(const char* type, const std::string& payload)
{
    std::string b;
    PutBE32u(b, static_cast<uint32_t>(8 + payload.size()));
    return b + std::string(type, 4) + payload;
}

std::string IsoFullBox(const char* type, uint8_t version, uint32_t flags, const std::string& payload)
{
    std::string vf;
    PutBE32u(vf, static_cast<uint32_t>(version) << 24 | (flags & 0xFFFFFF));
    return IsoBox(type, vf + payload);
}

bool AppendTopLevelBox(const std::string& path, const std::string& box, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return Fail(error, "cannot open " + path);
    out.write(box.data(), static_cast<std::streamsize>(box.size()));
    return out.good() || Fail(error, "cannot write " + path);
}

bool AddMovieChild(const std::string& path, const std::string& box, int64_t utcSeconds, std::string* error)
{
    std::string moov;
    uint64_t offset = 0;
    if (!ReadMovie(path, moov, offset, error)) return false;
    SetCreationTime(moov, utcSeconds);
    moov += box;
    // The outer size has to grow with the new child, or readers would take the child for a
    // top-level box.
    Set32(moov, 0, static_cast<uint32_t>(moov.size()));
    return WriteTail(path, offset, moov, error);
}

// Chunk offsets are absolute file positions, so moving the movie box needs no change inside it.
bool InsertBeforeMovie(const std::string& path, const std::string& box, int64_t utcSeconds, std::string* error)
{
    std::string moov;
    uint64_t offset = 0;
    if (!ReadMovie(path, moov, offset, error)) return false;
    SetCreationTime(moov, utcSeconds);
    return WriteTail(path, offset, box + moov, error);
}

// Builds the track box with blank chunk offsets, fixes the final size of the movie box, then
// computes the offsets and fills them in. The file is not touched until the last statement, so a
// failed check leaves it as it was.
bool AddTrack(const std::string& path, const TTrackSpec& t, int64_t utcSeconds, std::string* error)
{
    std::string moov;
    uint64_t offset = 0;
    if (!ReadMovie(path, moov, offset, error)) return false;
    size_t mvhd;
    if (!MvhdPayload(moov, mvhd)) return Fail(error, "the movie box does not begin with a version 0 mvhd: " + path);
    if (t.samples.size() != t.durations.size()) return Fail(error, "one duration per sample");
    SetCreationTime(moov, utcSeconds);
    const uint32_t movieScale = Get32(moov, mvhd + 12);
    const uint32_t trackId = Get32(moov, mvhd + 96);
    // The mvhd holds the next free track number; raising it keeps the number just taken from being
    // used again.
    Set32(moov, mvhd + 96, trackId + 1);
    uint64_t units = 0;
    for (uint32_t d : t.durations) units += d;
    // Converts from track to movie units, multiplying first to keep precision: 10000 units at 1000
    // per second with a movie scale of 600 give 6000. The track's timescale must not be zero.
    const auto movieDuration = static_cast<uint32_t>(units * movieScale / t.timescale);

    std::string tkhd;
    PutBE32u(tkhd, 0);  // creation
    PutBE32u(tkhd, 0);  // modification
    PutBE32u(tkhd, trackId);
    PutBE32u(tkhd, 0);
    PutBE32u(tkhd, movieDuration);
    tkhd += std::string(8, '\0');  // reserved
    tkhd += std::string(8, '\0');  // layer, alternate group, volume, reserved
    tkhd += Matrix();
    tkhd += std::string(8, '\0');  // width, height

    std::string mdhd;
    PutBE32u(mdhd, 0);
    PutBE32u(mdhd, 0);
    PutBE32u(mdhd, t.timescale);
    PutBE32u(mdhd, static_cast<uint32_t>(units));
    // Three letters of 5 bits, each counted from 'a' as 1: 21, 14 and 4 give 0x55C4.
    PutBE16(mdhd, 0x55C4);  // "und"
    PutBE16(mdhd, 0);

    // The handler needs four characters; a shorter one would shift the fields after it.
    std::string hdlr(4, '\0');
    hdlr += t.handler.substr(0, 4);
    hdlr += std::string(12, '\0');
    hdlr += std::string("Telemetry") + '\0';

    std::string stsd;
    PutBE32u(stsd, 1);
    stsd += t.sampleEntry;
    std::string stts;
    PutBE32u(stts, static_cast<uint32_t>(t.durations.size()));
    for (uint32_t d : t.durations) {
        PutBE32u(stts, 1);
        PutBE32u(stts, d);
    }
    std::string stsc;
    // One rule covers all chunks, so the chunk offset table needs one entry per sample.
    PutBE32u(stsc, 1);
    PutBE32u(stsc, 1);  // from chunk 1
    PutBE32u(stsc, 1);  // one sample a chunk
    PutBE32u(stsc, 1);
    std::string stsz;
    // Zero means the samples have no common size, so each one is listed.
    PutBE32u(stsz, 0);
    PutBE32u(stsz, static_cast<uint32_t>(t.samples.size()));
    for (const std::string& s : t.samples) PutBE32u(stsz, static_cast<uint32_t>(s.size()));
    // The chunk offsets are filled in once the movie box's new size is known.
    const std::string stcoPlaceholder(4 + 4 * t.samples.size(), '\0');

    std::string dref;
    PutBE32u(dref, 1);
    // Flag 1 says that the media data is in this same file, so the address is left empty.
    dref += IsoFullBox("url ", 0, 1, "");
    // The stco box must stay last in stbl, stbl last in minf, and minf last in the track, because
    // its position is counted back from the track's end.
    const std::string minf = IsoBox(
        "minf", IsoFullBox("nmhd", 0, 0, "") + IsoBox("dinf", IsoFullBox("dref", 0, 0, dref)) +
                    IsoBox("stbl", IsoFullBox("stsd", 0, 0, stsd) + IsoFullBox("stts", 0, 0, stts) +
                                       IsoFullBox("stsc", 0, 0, stsc) + IsoFullBox("stsz", 0, 0, stsz) +
                                       IsoFullBox("stco", 0, 0, stcoPlaceholder)));
    std::string trak = IsoBox(
        "trak", IsoFullBox("tkhd", 0, 3, tkhd) +
                    IsoBox("mdia", IsoFullBox("mdhd", 0, 0, mdhd) + IsoFullBox("hdlr", 0, 0, hdlr) + minf));
    // Taken before the track is appended: with a movie box of 1000 bytes, a track of 600 and three
    // samples (16 bytes of table), the table starts at 1584.
    const size_t stcoAt = moov.size() + trak.size() - stcoPlaceholder.size();
    moov += trak;
    Set32(moov, 0, static_cast<uint32_t>(moov.size()));

    uint64_t at = offset + moov.size() + 8;  // after the new media data box's header
    std::string data;
    std::string stco;
    PutBE32u(stco, static_cast<uint32_t>(t.samples.size()));
    for (const std::string& s : t.samples) {
        PutBE32u(stco, static_cast<uint32_t>(at));
        at += s.size();
        data += s;
    }
    // The sum is kept in 64 bits, so offsets that were cut to 32 bits above are caught here before
    // anything is written.
    if (at > UINT32_MAX) return Fail(error, "file too large for 32-bit chunk offsets: " + path);
    // The table has the same length as its placeholder, so the offsets computed from the movie
    // box's size still hold.
    moov.replace(stcoAt, stco.size(), stco);
    return WriteTail(path, offset, moov + IsoBox("mdat", data), error);
}

}  // namespace vistrak::cardgen
