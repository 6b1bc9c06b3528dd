// A GPMF metadata track ("gpmd" sample entry): each sample is a list of
// key-length-value items (4-byte key, type letter, element size, big-endian
// repeat count, data padded to 4 bytes); type 0 nests a list (DEVC, STRM).
// Within a stream SCAL divides the values of the data item that follows it;
// GPS5 (latitude, longitude, altitude, 2-D and 3-D speed in m/s) takes its time
// from GPSU and its fix from GPSF, GPS9 carries its own time and fix, and ACCL
// holds accelerations in m/s^2 (up-down, left-right, front-rear). One fix is
// kept per sample (a second of the track): the first of the sample.
#include "IsoLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vistrak::layout {

namespace {

using iso::FourCC;

constexpr uint32_t kMaxSampleBytes = 8 << 20;
constexpr int kMaxNesting = 4;
constexpr double kStandardGravity = 9.80665;
// 2000-01-01 in seconds since 1970, the epoch of GPS9 days.
constexpr int64_t kUnix2000 = 946684800;

struct TItem {
    uint32_t key = 0;
    uint8_t type = 0;
    uint8_t size = 0;
    uint16_t repeat = 0;
    const uint8_t* data = nullptr;
    size_t Bytes() const { return static_cast<size_t>(size) * repeat; }
};

// What one stream has said so far.
struct TStream {
    std::vector<double> scale;
    std::string typeText;  // TYPE: the element layout of '?' items
    int64_t gpsTime = 0;   // GPSU, seconds since 1970
    int fix = -1;          // GPSF, -1 when absent
};

struct TSampleState {
    int64_t sampleTime = 0;  // start of the sample, seconds since 1970 (0: unknown)
    bool fixTaken = false;
    bool sawGps = false;
};

double Number(uint8_t type, const uint8_t* p)
{
    switch (type) {
    case 'b': return static_cast<int8_t>(p[0]);
    case 'B': return p[0];
    case 's': return static_cast<int16_t>(p[0] << 8 | p[1]);
    case 'S': return static_cast<uint16_t>(p[0] << 8 | p[1]);
    case 'l': return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    case 'L': return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    case 'f': {
        const uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    default: return std::nan("");
    }
}

int TypeBytes(uint8_t type)
{
    switch (type) {
    case 'b':
    case 'B': return 1;
    case 's':
    case 'S': return 2;
    case 'l':
    case 'L':
    case 'f': return 4;
    default: return 0;
    }
}

// The scale of element k (one value for all, or one per element); 0 when unusable.
double ScaleOf(const TStream& s, size_t k)
{
    if (s.scale.empty()) return 1;
    const double v = s.scale.size() == 1 ? s.scale[0] : k < s.scale.size() ? s.scale[k] : 0;
    return std::isfinite(v) ? v : 0;
}

// "yymmddhhmmss.sss" to seconds since 1970.
int64_t GpsuTime(const TItem& it)
{
    if (it.Bytes() < 12) return 0;
    int v[6];
    for (size_t i = 0; i < 6; ++i) {
        const uint8_t a = it.data[2 * i], b = it.data[2 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 60) return 0;
    return DaysFromCivil(2000 + v[0], static_cast<unsigned>(v[1]), static_cast<unsigned>(v[2])) * 86400 +
           int64_t{v[3]} * 3600 + int64_t{v[4]} * 60 + v[5];
}

void TakeFix(const TFix& f, bool valid, TSampleState& st, TReadout& out)
{
    st.sawGps = true;
    if (st.fixTaken) return;
    st.fixTaken = true;
    out.AddFix(f, valid);
}

void OnGps5(const TItem& it, const TStream& s, TSampleState& st, TReadout& out)
{
    if (it.type != 'l' || it.size < 20 || it.repeat == 0) return;
    double v[5];
    bool ok = true;
    for (size_t k = 0; k < 5; ++k) {
        const double scale = ScaleOf(s, k);
        ok = ok && scale != 0;
        v[k] = scale != 0 ? Number('l', it.data + 4 * k) / scale : 0;
    }
    TFix f;
    f.lat = v[0];
    f.lon = v[1];
    f.altitude = v[2];
    f.speedKmh = v[3] * 3.6;
    f.utc = s.gpsTime ? s.gpsTime : st.sampleTime;
    TakeFix(f, ok && (s.fix < 0 || s.fix >= 2), st, out);
}

void OnGps9(const TItem& it, const TStream& s, TSampleState& st, TReadout& out)
{
    if (it.type != '?' || s.typeText != "lllllllSS" || it.size < 32 || it.repeat == 0) return;
    double v[9];
    bool ok = true;
    const uint8_t* p = it.data;
    for (size_t k = 0; k < 9; ++k) {
        const uint8_t t = static_cast<uint8_t>(s.typeText[k]);
        const double scale = ScaleOf(s, k);
        ok = ok && scale != 0;
        v[k] = scale != 0 ? Number(t, p) / scale : 0;
        p += TypeBytes(t);
    }
    TFix f;
    f.lat = v[0];
    f.lon = v[1];
    f.altitude = v[2];
    f.speedKmh = v[3] * 3.6;
    if (std::isfinite(v[5]) && std::isfinite(v[6]) && v[5] >= 0 && v[5] < 100000 && v[6] >= 0 && v[6] < 86401)
        f.utc = kUnix2000 + static_cast<int64_t>(v[5]) * 86400 + static_cast<int64_t>(v[6]);
    TakeFix(f, ok && v[8] >= 2, st, out);
}

void OnAccel(const TItem& it, const TStream& s, TReadout& out)
{
    const int bytes = TypeBytes(it.type);
    if (bytes == 0 || it.size != 3 * bytes) return;
    for (uint16_t i = 0; i < it.repeat; ++i) {
        double v[3];
        for (size_t k = 0; k < 3; ++k) {
            const double scale = ScaleOf(s, k);
            v[k] = scale != 0 ? Number(it.type, it.data + static_cast<size_t>(i) * it.size + k * bytes) / scale /
                                    kStandardGravity
                              : 0;
        }
        out.AddAccel({v[1], v[2], v[0]});
    }
}

void ParseList(const uint8_t* at, const uint8_t* end, int depth, TStream& s, TSampleState& st, TReadout& out)
{
    while (end - at >= 8) {
        TItem it;
        it.key = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        it.type = at[4];
        it.size = at[5];
        it.repeat = static_cast<uint16_t>(at[6] << 8 | at[7]);
        it.data = at + 8;
        const size_t left = static_cast<size_t>(end - it.data);
        // A damaged item ends its list; the last one may go without its padding.
        if (it.key == 0 || it.Bytes() > left) return;
        const size_t padded = std::min(left, (it.Bytes() + 3) & ~size_t{3});
        if (it.type == 0) {
            if (depth < kMaxNesting) {
                // Each nested list (a device, a stream) starts with nothing said.
                TStream inner;
                ParseList(it.data, it.data + it.Bytes(), depth + 1, inner, st, out);
            }
        } else if (it.key == FourCC("SCAL")) {
            s.scale.clear();
            const int bytes = TypeBytes(it.type);
            if (bytes && it.size % bytes == 0)
                for (size_t k = 0; k < it.Bytes() / bytes && k < 64; ++k)
                    s.scale.push_back(Number(it.type, it.data + k * bytes));
        } else if (it.key == FourCC("TYPE")) {
            s.typeText.assign(reinterpret_cast<const char*>(it.data), std::min<size_t>(it.Bytes(), 64));
            s.typeText.erase(std::find(s.typeText.begin(), s.typeText.end(), '\0'), s.typeText.end());
        } else if (it.key == FourCC("GPSU")) {
            s.gpsTime = GpsuTime(it);
        } else if (it.key == FourCC("GPSF") && it.Bytes() >= 4) {
            // 0 none, 2 and 3 a fix; a value beyond any fix kind counts as none.
            const double fix = Number('L', it.data);
            s.fix = fix >= 0 && fix <= 3 ? static_cast<int>(fix) : 0;
        } else if (it.key == FourCC("GPS5")) {
            OnGps5(it, s, st, out);
        } else if (it.key == FourCC("GPS9")) {
            OnGps9(it, s, st, out);
        } else if (it.key == FourCC("ACCL")) {
            OnAccel(it, s, out);
        }
        at = it.data + padded;
    }
}

}  // namespace

bool ReadGpmf(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    iso::TTrack track;
    for (iso::TTrack& t : iso::Tracks(src, p.moov))
        if (t.trak.start == p.box.start) track = std::move(t);
    if (!iso::ReadSamples(src, track, kMaxTelemetrySamples)) return false;
    const int64_t created = MovieCreationTime(src, p);
    TReadout out;
    std::vector<uint8_t> buf;
    // Real samples lie side by side, so all of them together are at most the file;
    // tables that point many samples at the same bytes stop there.
    int64_t budget = src.Size();
    for (const iso::TSample& sample : track.samples) {
        CheckStop(env);
        if ((budget -= sample.size) < 0) break;
        TSampleState st;
        if (created > 0 && track.timescale > 0) st.sampleTime = created + sample.time / track.timescale;
        if (sample.size > kMaxSampleBytes) {
            out.AddFix({}, false);  // too large to be real: keeps its second
            continue;
        }
        buf.resize(sample.size);
        if (src.ReadAt(sample.offset, buf.data(), buf.size()) != buf.size()) continue;
        TStream top;
        ParseList(buf.data(), buf.data() + buf.size(), 0, top, st, out);
        if (out.Full()) break;
    }
    Commit(out, kLayoutGpmf, c, rec, env);
    return true;
}

}  // namespace vistrak::layout
