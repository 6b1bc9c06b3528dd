/*
 * Walks the box tree of an MP4 or MOV file and turns a track's sample tables into a flat list of
 * file offsets, sizes and start times. The box walk reads headers only and loads a payload when a
 * caller asks for it, so large media boxes cost little. Searches by type or path build on that
 * walk, and the track scan uses them to fill in each track's handler, timescale and sample entry.
 * Samples are resolved in a separate, later step, which needs the track's box from that scan.
 */
#include "IsoBoxes.h"

#include <algorithm>

namespace vistrak::iso {

// Bytes past the end of b count as zero, so callers may read fields of a short payload without
// checking its length first.
uint32_t BE32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < b.size() ? static_cast<uint8_t>(b[at + i]) : 0u);
    return v;
}

uint64_t BE64(const std::string& b, size_t at) { return static_cast<uint64_t>(BE32(b, at)) << 32 | BE32(b, at + 4); }

uint16_t BE16(const std::string& b, size_t at) { return static_cast<uint16_t>(BE32(b, at) >> 16); }

namespace {

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// A negative end, or one past the file, means the end of the file. The first malformed header
// stops the walk, and the boxes before it are still returned.
std::vector<TBox> Children(TByteSource& src, int64_t begin, int64_t end, int depth)
{
    std::vector<TBox> out;
    if (depth > kMaxDepth) return out;
    const int64_t size = src.Size();
    if (end < 0 || end > size) end = size;
    int64_t at = begin;
    while (at >= 0 && end - at >= 8 && static_cast<int>(out.size()) < kMaxBoxesPerLevel) {
        uint8_t h[16];
        const size_t got = src.ReadAt(at, h, sizeof h);
        if (got < 8) break;
        TBox b;
        b.start = at;
        b.depth = depth;
        b.type = Get32(h + 4);
        const uint32_t small = Get32(h);
        if (small == 1) {
            // Near the end of the file 8 bytes are enough for a plain header, but the 64-bit size
            // takes up bytes 8 to 15.
            if (got < 16) break;
            const uint64_t large = static_cast<uint64_t>(Get32(h + 8)) << 32 | Get32(h + 12);
            b.header = 16;
            // Compared unsigned first: a 64-bit size beyond the parent never becomes a negative number.
            if (large > static_cast<uint64_t>(end - at)) break;
            b.size = static_cast<int64_t>(large);
        } else if (small == 0) {
            b.size = end - at;  // to the end of the parent
        } else {
            b.size = small;
        }
        if (b.size < b.header || b.size > end - at) break;
        out.push_back(b);
        at += b.size;
    }
    return out;
}

std::vector<TBox> TopLevel(TByteSource& src) { return Children(src, 0, -1, 0); }

std::vector<TBox> Children(TByteSource& src, const TBox& parent)
{
    return Children(src, parent.Payload(), parent.End(), parent.depth + 1);
}

// The first match wins; a null parent searches the top level. On failure out is left unchanged.
bool FindChild(TByteSource& src, const TBox* parent, uint32_t type, TBox& out)
{
    for (const TBox& b : parent ? Children(src, *parent) : TopLevel(src))
        if (b.type == type) {
            out = b;
            return true;
        }
    return false;
}

bool FindPath(TByteSource& src, const TBox& parent, const std::vector<uint32_t>& types, TBox& out)
{
    TBox at = parent;
    for (uint32_t t : types) {
        TBox next;
        if (!FindChild(src, &at, t, next)) return false;
        at = next;
    }
    out = at;
    return true;
}

// An empty payload, one above the limit and a short read all give an empty string. The limit is
// checked before anything is allocated.
std::string LoadPayload(TByteSource& src, const TBox& box, int64_t limit)
{
    const int64_t n = box.PayloadSize();
    if (n <= 0 || n > limit) return {};
    std::string b(static_cast<size_t>(n), '\0');
    if (src.ReadAt(box.Payload(), b.data(), b.size()) != b.size()) return {};
    return b;
}

std::vector<TTrack> Tracks(TByteSource& src, const TBox& moov)
{
    std::vector<TTrack> out;
    for (const TBox& trak : Children(src, moov)) {
        if (trak.type != FourCC("trak")) continue;
        TTrack t;
        t.trak = trak;
        TBox mdia, box;
        if (!FindChild(src, &trak, FourCC("mdia"), mdia)) continue;
        if (FindChild(src, &mdia, FourCC("hdlr"), box)) t.handler = BE32(LoadPayload(src, box, 4096), 8);
        if (FindChild(src, &mdia, FourCC("mdhd"), box)) {
            const std::string p = LoadPayload(src, box, 4096);
            // Version 0 has two 32-bit times before the timescale (4 + 4 + 4 = 12), other versions
            // two 64-bit ones (4 + 8 + 8 = 20).
            t.timescale = BE32(p, p.empty() || p[0] == 0 ? 12 : 20);
        }
        if (FindPath(src, mdia, {FourCC("minf"), FourCC("stbl"), FourCC("stsd")}, box)) {
            uint8_t h[16] = {};
            if (box.PayloadSize() >= 16 && src.ReadAt(box.Payload(), h, 16) == 16 && Get32(h + 4) > 0)
                t.sampleEntry = Get32(h + 12);
        }
        out.push_back(std::move(t));
    }
    return out;
}

// True means the tables were usable, not that samples were found: entries lying outside the file
// are left out.
bool ReadSamples(TByteSource& src, TTrack& track, int64_t maxSamples)
{
    track.samples.clear();
    TBox stbl;
    if (!FindPath(src, track.trak, {FourCC("mdia"), FourCC("minf"), FourCC("stbl")}, stbl)) return false;
    std::string stsz, stco, stsc, stts;
    bool co64 = false;
    for (const TBox& b : Children(src, stbl)) {
        if (b.type == FourCC("stsz") && stsz.empty()) stsz = LoadPayload(src, b);
        else if (b.type == FourCC("stco") && stco.empty()) stco = LoadPayload(src, b);
        else if (b.type == FourCC("co64") && stco.empty()) stco = LoadPayload(src, b), co64 = true;
        else if (b.type == FourCC("stsc") && stsc.empty()) stsc = LoadPayload(src, b);
        else if (b.type == FourCC("stts") && stts.empty()) stts = LoadPayload(src, b);
    }
    if (stsz.size() < 12 || stco.size() < 8 || stsc.size() < 8) return false;

    // Every count is limited by what its box can hold.
    const uint32_t fixedSize = BE32(stsz, 4);
    int64_t count = BE32(stsz, 8);
    // A fixed size comes without a table, so only maxSamples limits the count then.
    if (fixedSize == 0) count = std::min<int64_t>(count, static_cast<int64_t>(stsz.size() - 12) / 4);
    count = std::min(count, maxSamples);
    const int entry = co64 ? 8 : 4;
    const int64_t chunks = std::min<int64_t>(BE32(stco, 4), static_cast<int64_t>(stco.size() - 8) / entry);
    const int64_t runs = std::min<int64_t>(BE32(stsc, 4), static_cast<int64_t>(stsc.size() - 8) / 12);
    const int64_t timeRuns = stts.size() < 8
                                 ? 0
                                 : std::min<int64_t>(BE32(stts, 4), static_cast<int64_t>(stts.size() - 8) / 8);
    if (runs == 0) return false;

    const int64_t fileSize = src.Size();
    int64_t sample = 0, run = 0, timeRun = 0, leftInTimeRun = timeRuns > 0 ? BE32(stts, 8) : 0, time = 0;
    track.samples.reserve(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    for (int64_t c = 0; c < chunks && sample < count; ++c) {
        // The run of this chunk: the last whose first chunk (1-based) is at most c + 1.
        while (run + 1 < runs && static_cast<int64_t>(BE32(stsc, 8 + 12 * (run + 1))) <= c + 1) ++run;
        // With runs (first chunk 1, 3 samples) and (first chunk 5, 2 samples), chunks 1 to 4 hold
        // 3 each and all later ones 2.
        const int64_t perChunk = BE32(stsc, 8 + 12 * run + 4);
        int64_t offset = co64 ? static_cast<int64_t>(BE64(stco, 8 + 8 * c) & 0x7FFFFFFFFFFFFFFFull)
                              : BE32(stco, 8 + 4 * c);
        for (int64_t k = 0; k < perChunk && sample < count; ++k, ++sample) {
            const uint32_t size = fixedSize ? fixedSize : BE32(stsz, 12 + 4 * sample);
            while (leftInTimeRun == 0 && timeRun + 1 < timeRuns) leftInTimeRun = BE32(stts, 8 + 8 * ++timeRun);
            // Runs of (3 samples, delta 100) and (2, 50) give times 0, 100, 200, 300, 350. Samples
            // beyond the last run keep its delta.
            const int64_t delta = timeRuns > 0 ? BE32(stts, 8 + 8 * timeRun + 4) : 0;
            // Subtracting from fileSize avoids overflow in offset + size. A dropped sample still
            // advances offset and time, so those after it stay in place.
            if (offset >= 0 && offset <= fileSize && size <= fileSize - offset)
                track.samples.push_back({offset, size, time});
            offset += size;
            time += delta;
            if (leftInTimeRun > 0) --leftInTimeRun;
        }
    }
    return true;
}

}  // namespace vistrak::iso
