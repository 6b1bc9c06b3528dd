#pragma once
// A bounded walker over ISO base media boxes (MP4, MOV) and the sample tables of
// a track. Every size is checked against the box's parent before it is used:
// a box that claims more than its parent holds, or less than its own header,
// ends the walk of that level. Depth, boxes per level and table entries are
// limited, so crafted files cost a bounded number of small reads.
#include "ByteSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrak::iso {

constexpr uint32_t FourCC(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// Boxes looked at on one level at most; the walk of that level ends there.
constexpr int kMaxBoxesPerLevel = 4096;
// Nesting below the top level that the walker enters at most.
constexpr int kMaxDepth = 8;
// Largest box payload read into memory as a whole (sample tables, small boxes).
constexpr int64_t kMaxLoadedBox = 64 << 20;

struct TBox {
    uint32_t type = 0;
    int64_t start = 0;   // offset of the size field
    int64_t header = 8;  // 8, 16 with a 64-bit size
    int64_t size = 0;    // whole box, header included
    int depth = 0;       // 0 for a top-level box
    int64_t Payload() const { return start + header; }
    int64_t PayloadSize() const { return size - header; }
    int64_t End() const { return start + size; }
};

// The boxes that lie one after another in [begin, end) of the source (the whole
// source for end < 0), in order, at most kMaxBoxesPerLevel. depth is stored in
// each box; nothing is returned beyond kMaxDepth.
std::vector<TBox> Children(TByteSource& src, int64_t begin, int64_t end, int depth);
std::vector<TBox> TopLevel(TByteSource& src);
std::vector<TBox> Children(TByteSource& src, const TBox& parent);

// The first child of parent (or of the top level when parent is null) with this type.
bool FindChild(TByteSource& src, const TBox* parent, uint32_t type, TBox& out);
// A path of types below parent ("mdia", "minf", "stbl"...), first match on each level.
bool FindPath(TByteSource& src, const TBox& parent, const std::vector<uint32_t>& types, TBox& out);

// The box's payload, or empty when it is larger than `limit` or cannot be read.
std::string LoadPayload(TByteSource& src, const TBox& box, int64_t limit = kMaxLoadedBox);

// One sample of a track: where it lies, its size and its start in the track's
// time scale.
struct TSample {
    int64_t offset = 0;
    uint32_t size = 0;
    int64_t time = 0;
};

struct TTrack {
    uint32_t handler = 0;      // hdlr handler type ("vide", "meta", "text", "sbtl"...)
    uint32_t sampleEntry = 0;  // type of the first stsd entry ("gpmd", "tx3g", "text"...)
    uint32_t timescale = 0;    // mdhd
    TBox trak;
    std::vector<TSample> samples;  // filled by ReadSamples only
};

// The tracks of a movie box with handler, first sample entry and time scale,
// without their sample tables.
std::vector<TTrack> Tracks(TByteSource& src, const TBox& moov);

// Fills track.samples from stts, stsc, stsz and stco/co64, at most maxSamples
// samples; each table's entry count is checked against its box. Samples whose
// bytes lie beyond the source are left out. False when a table is missing.
bool ReadSamples(TByteSource& src, TTrack& track, int64_t maxSamples);

// Big-endian reads from a loaded payload; bytes past `size` read as 0.
uint32_t BE32(const std::string& b, size_t at);
uint64_t BE64(const std::string& b, size_t at);
uint16_t BE16(const std::string& b, size_t at);

}  // namespace vistrak::iso
