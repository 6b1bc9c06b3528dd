/*
 * Adds telemetry to a media file in place, without copying it. A MOV is only appended to; for an
 * AVI the last RIFF form is found, chunks are added at its end and its size is raised. For an MP4
 * the boxes are listed first, and then everything from the old movie box onward is rewritten, so
 * the media data keeps its place. The structure checks come before the first write, so a file
 * refused by them is left unchanged.
 */
#include "TelemetryInject.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace vistrak::cardgen {

namespace {

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

void PutBE32(std::string& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLE32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Each byte is widened to unsigned first; shifting a promoted int by 24 could run into its sign
// bit.
uint32_t BE32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t LE32(const unsigned char* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint64_t BE64(const unsigned char* p) { return uint64_t(BE32(p)) << 32 | BE32(p + 4); }

// A short read returns false and leaves the stream in a failed state, in which later seeks, reads
// and writes do nothing until clear() is called.
bool ReadAt(std::fstream& f, uint64_t off, void* dst, size_t n)
{
    f.seekg(static_cast<std::streamoff>(off));
    f.read(static_cast<char*>(dst), static_cast<std::streamsize>(n));
    return static_cast<size_t>(f.gcount()) == n;
}

// The size field includes the 8 header bytes, unlike the one in Chunk. The type must be exactly
// four characters.
std::string Box(const char* type, const std::string& payload)
{
    std::string b;
    PutBE32(b, static_cast<uint32_t>(8 + payload.size()));
    return b + type + payload;
}

// The size field leaves out the header and the padding: 5 bytes of data store the size 5 but take
// 8 + 5 + 1 = 14 bytes in the file.
std::string Chunk(const char* code, const std::string& data)
{
    std::string b = code;
    PutLE32(b, static_cast<uint32_t>(data.size()));
    b += data;
    if (data.size() % 2) b.push_back('\0');  // chunks are word aligned
    return b;
}

// The size includes the header, which is 16 bytes long when the box uses the 64-bit size form and
// 8 otherwise.
struct TopBox {
    uint64_t offset = 0, size = 0, header = 8;
    std::string type;
};

// Stops at the first box that cannot be read or does not fit, and returns those found before it;
// callers judge from the list whether the file will do.
std::vector<TopBox> TopLevelBoxes(std::fstream& f, uint64_t fileSize)
{
    std::vector<TopBox> boxes;
    uint64_t off = 0;
    while (off + 8 <= fileSize) {
        unsigned char h[16];
        if (!ReadAt(f, off, h, 8)) break;
        TopBox box;
        box.offset = off;
        box.type.assign(reinterpret_cast<char*>(h + 4), 4);
        box.size = BE32(h);
        // Size 1 means that the real size follows as 64 bits, and size 0 means that the box runs
        // to the end of the file.
        if (box.size == 1) {
            if (!ReadAt(f, off + 8, h + 8, 8)) break;
            box.size = BE64(h + 8);
            box.header = 16;
        } else if (box.size == 0) {
            box.size = fileSize - off;
        }
        // A size smaller than the header is malformed; a 64-bit size of 0 would otherwise keep the
        // loop at the same offset.
        if (box.size < box.header || off + box.size > fileSize) break;
        boxes.push_back(box);
        off += box.size;
    }
    return boxes;
}

}  // namespace

bool AppendMovTelemetry(const std::string& path, const std::string& gpsRecords, const std::string& gsensorSamples,
                        std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return Fail(error, "cannot open " + path);
    // The byte strings contain zeros, so their lengths are passed explicitly; without them the
    // text would end at the first zero.
    out << Box("gpsa", std::string("\x01\x20\x00\x00", 4)) << Box("gps0", gpsRecords)
        << Box("gsea", std::string("\x05\x08\x02\x01", 4) + std::string(16, '\0'))
        << Box("gsen", std::string("\x0A\x00\x00\x00", 4) + gsensorSamples);
    return out.good() || Fail(error, "cannot write " + path);
}

bool AppendAviTelemetry(const std::string& path, const std::string& gpsRecords, const std::string& gsensorSamples,
                        std::string* error)
{
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!f) return Fail(error, "cannot open " + path);
    const uint64_t fileSize = std::filesystem::file_size(path);
    // Walk the RIFF forms (AVI, then AVIX extensions) to the last one.
    uint64_t off = 0, last = UINT64_MAX;
    while (off + 12 <= fileSize) {
        unsigned char h[8];
        if (!ReadAt(f, off, h, 8) || std::string(reinterpret_cast<char*>(h), 4) != "RIFF") break;
        last = off;
        // A form of odd size is followed by a padding byte that its size does not count.
        off += 8 + LE32(h + 4) + (LE32(h + 4) & 1);
    }
    if (last == UINT64_MAX) return Fail(error, "not an AVI file: " + path);
    unsigned char h[8];
    ReadAt(f, last, h, 8);
    const uint64_t formEnd = last + 8 + LE32(h + 4);
    // The new chunks go to the end of the file, so the last form has to end exactly there to take
    // them in. A form at offset 0 with size 1048796 needs a file of 1048804 bytes.
    if (formEnd != fileSize) return Fail(error, "unexpected data after the last RIFF form: " + path);

    const std::string chunks = Chunk("gpsa", std::string("\x01\x20\x00\x00", 4)) + Chunk("gps0", gpsRecords) +
                               Chunk("gsea",
                                     std::string("\x04\x08\x02\x00\x20\x02\x00\x00\x1f\x03\x00\x00\x01\x00\x00\x00",
                                                 16)) +
                               Chunk("gsen", gsensorSamples);
    // A failed state left by the reads would turn the writes below into no-ops. The seek that
    // follows is also what allows a file stream to change from reading to writing.
    f.clear();
    f.seekp(static_cast<std::streamoff>(fileSize));
    f.write(chunks.data(), static_cast<std::streamsize>(chunks.size()));
    std::string size;
    // chunks.size() already includes headers and padding, so the new size again ends the form at
    // the end of the file. It is written after the chunks, at the field behind "RIFF".
    PutLE32(size, static_cast<uint32_t>(LE32(h + 4) + chunks.size()));
    f.seekp(static_cast<std::streamoff>(last + 4));
    f.write(size.data(), 4);
    return f.good() || Fail(error, "cannot write " + path);
}

bool AddMp4Telemetry(const std::string& path, const std::vector<std::string>& recordAtoms, TMp4Layout layout,
                     std::string* error)
{
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!f) return Fail(error, "cannot open " + path);
    const uint64_t fileSize = std::filesystem::file_size(path);
    const std::vector<TopBox> boxes = TopLevelBoxes(f, fileSize);
    // The movie box must come last because the new data is written over it, and the media data
    // must lie directly before it so that it can grow into that space.
    if (boxes.size() < 2 || boxes.back().type != "moov" || boxes[boxes.size() - 2].type != "mdat")
        return Fail(error, "expected the media data followed by the movie box at the end: " + path);
    const TopBox& moovBox = boxes.back();
    const TopBox& mdat = boxes[boxes.size() - 2];

    std::string moov(moovBox.size, '\0');
    if (!ReadAt(f, moovBox.offset, moov.data(), moov.size())) return Fail(error, "cannot read " + path);
    std::string atoms;
    for (const std::string& a : recordAtoms) atoms += a;

    std::string tail;
    if (layout == TMp4Layout::InsideMdat) {
        // Only the 4-byte size field is patched, so the box must have the short header and its new
        // size must fit 32 bits.
        if (mdat.header != 8 || mdat.size + atoms.size() > UINT32_MAX)
            return Fail(error, "media data too large: " + path);
        tail = atoms + moov;
        std::string size;
        PutBE32(size, static_cast<uint32_t>(mdat.size + atoms.size()));
        f.seekp(static_cast<std::streamoff>(mdat.offset));
        f.write(size.data(), 4);
    } else {
        // Insert the "gps " index right after "mvhd"; the records follow the movie box.
        const auto* m = reinterpret_cast<const unsigned char*>(moov.data());
        // The first 16 bytes are the movie box's header, then the size and type of its first box,
        // so "mvhd" is expected at offset 12.
        if (moovBox.header != 8 || moov.size() < 16 || moov.compare(12, 4, "mvhd") != 0)
            return Fail(error, "movie box does not begin with mvhd: " + path);
        const uint32_t mvhdSize = BE32(m + 8);
        std::string index;
        PutBE32(index, 0x00000101);  // version and flags as the camera writes them
        PutBE32(index, static_cast<uint32_t>(recordAtoms.size()));
        // The index adds 8 bytes of header, 8 of version and count, and 8 per record. With 60
        // records, a movie box of 116 bytes grows to 612.
        const uint64_t newMoovSize = moov.size() + 8 + 8 + 8 * recordAtoms.size();
        // The records start after the enlarged movie box, so its final size has to be known before
        // the first offset is stored. With the box at 1000000 and a new size of 612, the first
        // record is at 1000612.
        uint64_t at = moovBox.offset + newMoovSize;
        for (const std::string& a : recordAtoms) {
            PutBE32(index, static_cast<uint32_t>(at));
            PutBE32(index, static_cast<uint32_t>(a.size()));
            at += a.size();
        }
        // Here at is the end of the last record. Nothing has been written yet, so an index with
        // offsets that were cut short is simply dropped.
        if (at > UINT32_MAX) return Fail(error, "file too large for the record index: " + path);
        std::string newMoov;
        PutBE32(newMoov, static_cast<uint32_t>(newMoovSize));
        newMoov += "moov" + moov.substr(8, mvhdSize) + Box("gps ", index) + moov.substr(8 + mvhdSize);
        tail = newMoov + atoms;
    }
    // The tail is at least as long as the movie box it replaces, so no old bytes remain behind it.
    // Media data stays where it was, which keeps the absolute offsets in the movie box valid.
    f.seekp(static_cast<std::streamoff>(moovBox.offset));
    f.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    return f.good() || Fail(error, "cannot write " + path);
}

}  // namespace vistrak::cardgen
