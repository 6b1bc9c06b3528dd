// Picks the ISO box layout of a recording from its structure, before any
// reader runs.
#include "ByteSearch.h"
#include "IsoLayouts.h"

#include <cstring>

namespace vistrak::layout {

using iso::FourCC;
using iso::TBox;

namespace {

// The type "free" is also used for plain padding, so the box's own type decides nothing. One child
// of either kind is enough, so a box with accelerations and no NMEA text still matches.
bool IsFreeNmea(TByteSource& src, const TBox& free)
{
    for (const TBox& b : iso::Children(src, free))
        if (b.type == FourCC("gps ") || b.type == FourCC("3gf ")) return true;
    return false;
}

bool IsUuidGps(TByteSource& src, const TBox& box)
{
    // The size test comes first so that the 16 bytes read belong to this box and not to its
    // neighbour. A short read gives no match, and memcmp sees the array only once it is filled.
    uint8_t id[16];
    return box.type == FourCC("uuid") && box.PayloadSize() >= 16 && src.ReadAt(box.Payload(), id, 16) == 16 &&
           std::memcmp(id, kUuidGps, 16) == 0;
}

void Found(TProbe& p, TIsoLayout layout, const TBox& box)
{
    p.layout = layout;
    p.box = box;
}

// Each sets the layout of the first box or track that shows one, and leaves p.layout
// None when none does.
void ProbeTopLevel(TByteSource& src, const std::vector<TBox>& top, TProbe& p)
{
    // File order decides between layouts here: a matching "free" box in front of a "GPS " box
    // wins.
    for (const TBox& b : top) {
        if (b.type == FourCC("free") && IsFreeNmea(src, b)) return Found(p, TIsoLayout::FreeNmea, b);
        if (IsUuidGps(src, b)) return Found(p, TIsoLayout::UuidGps, b);
        if (b.type == FourCC("GPS ")) return Found(p, TIsoLayout::GpsBox, b);
    }
}

void ProbeMovie(TByteSource& src, TProbe& p)
{
    for (const TBox& b : iso::Children(src, p.moov)) {
        if (b.type == FourCC("GPS ")) return Found(p, TIsoLayout::GpsBox, b);
        if (IsUuidGps(src, b)) return Found(p, TIsoLayout::UuidGps, b);
    }
    // Tracks come second, so a telemetry box directly in the movie box takes precedence over a
    // track, and the track walk is skipped when one is found.
    for (const iso::TTrack& t : iso::Tracks(src, p.moov)) {
        // What is stored is the whole track box, since sample tables are not read here. A text
        // track is accepted by type alone; whether it carries NMEA sentences shows only in
        // ReadTextNmea, which may still return false.
        if (t.sampleEntry == FourCC("gpmd")) return Found(p, TIsoLayout::Gpmf, t.trak);
        if ((t.handler == FourCC("text") || t.handler == FourCC("sbtl") || t.handler == FourCC("subt")) &&
            (t.sampleEntry == FourCC("tx3g") || t.sampleEntry == FourCC("text")))
            return Found(p, TIsoLayout::TextNmea, t.trak);
    }
}

}  // namespace

TProbe Probe(TByteSource& src)
{
    TProbe p;
    const std::vector<TBox> top = iso::TopLevel(src);
    // The movie box is recorded even when a top-level box settles the layout, because
    // MovieCreationTime needs it for those layouts too.
    for (const TBox& b : top)
        if (b.type == FourCC("moov")) {
            p.moov = b;
            p.hasMoov = true;
            break;
        }
    ProbeTopLevel(src, top, p);
    if (p.layout == TIsoLayout::None && p.hasMoov) ProbeMovie(src, p);
    return p;
}

const char* LayoutName(TIsoLayout layout)
{
    switch (layout) {
    case TIsoLayout::FreeNmea: return kLayoutFreeNmea;
    case TIsoLayout::UuidGps: return kLayoutUuidGps;
    case TIsoLayout::GpsBox: return kLayoutGpsBox;
    case TIsoLayout::Gpmf: return kLayoutGpmf;
    case TIsoLayout::TextNmea: return kLayoutTextNmea;
    case TIsoLayout::None: break;
    }
    return "";
}

bool ReadProbed(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    switch (p.layout) {
    case TIsoLayout::FreeNmea: return ReadFreeNmea(src, p, c, rec, env);
    case TIsoLayout::UuidGps: ReadUuidGps(src, p, c, rec, env); return true;
    case TIsoLayout::GpsBox: ReadGpsBox(src, p, c, rec, env); return true;
    case TIsoLayout::Gpmf: return ReadGpmf(src, p, c, rec, env);
    case TIsoLayout::TextNmea: return ReadTextNmea(src, p, c, rec, env);
    case TIsoLayout::None: break;
    }
    return false;
}

int64_t MovieCreationTime(TByteSource& src, const TProbe& p)
{
    TBox mvhd;
    if (!p.hasMoov || !iso::FindChild(src, &p.moov, FourCC("mvhd"), mvhd)) return 0;
    const std::string b = iso::LoadPayload(src, mvhd, 4096);
    if (b.size() < 8) return 0;
    // Version 1 of the box holds a 64-bit time after the four bytes of version and flags, other
    // versions a 32-bit one.
    const uint64_t t = b[0] == 1 ? iso::BE64(b, 4) : iso::BE32(b, 4);
    // A zero field and any time up to 1970 count as unknown; the upper bound keeps the cast to a
    // signed value in range. For example, 2082931200 gives 86400, which is 1970-01-02.
    if (t <= static_cast<uint64_t>(kSeconds1904To1970) || t > (1ull << 40)) return 0;
    return static_cast<int64_t>(t) - kSeconds1904To1970;
}

void CheckStop(const TReaderEnv& env)
{
    if (env.stop && env.stop->load(std::memory_order_relaxed)) throw TReadCancelled();
}

}  // namespace vistrak::layout
