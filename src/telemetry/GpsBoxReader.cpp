// A "GPS " box of 36-byte little-endian records: two 32-bit flags (record
// present, fix valid), the second of the recording, speed in km/h x 1000, the
// latitude's hemisphere letter and its value as ddmm.mmm x 1000, the longitude's
// letter and value, and ten bytes not used here. A record of zeros is padding.
#include "IsoLayouts.h"

#include <algorithm>

namespace vistrak::layout {

namespace {

constexpr int kRecord = 36;

uint32_t U32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// ddmm.mmm x 1000 to degrees.
double FromDegMin(uint32_t v)
{
    const double x = v / 1000.0;
    const double deg = static_cast<double>(static_cast<int64_t>(x / 100));
    return deg + (x - deg * 100) / 60;
}

bool AllZero(const uint8_t* r)
{
    return std::all_of(r, r + kRecord, [](uint8_t b) { return b == 0; });
}

}  // namespace

void ReadGpsBox(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    TReadout out;
    const int64_t start = MovieCreationTime(src, p);
    const int64_t records = std::min<int64_t>(p.box.PayloadSize() / kRecord, kMaxTelemetrySamples);
    constexpr int64_t kBlock = 4096;
    std::vector<uint8_t> buf;
    for (int64_t done = 0; done < records; done += kBlock) {
        CheckStop(env);
        const int64_t n = std::min(kBlock, records - done);
        buf.resize(static_cast<size_t>(n * kRecord));
        const size_t got = src.ReadAt(p.box.Payload() + done * kRecord, buf.data(), buf.size());
        for (int64_t i = 0; i < static_cast<int64_t>(got) / kRecord; ++i) {
            const uint8_t* r = buf.data() + i * kRecord;
            if (AllZero(r)) continue;
            const char latRef = static_cast<char>(r[16]), lonRef = static_cast<char>(r[21]);
            const bool letters = (latRef == 'N' || latRef == 'S') && (lonRef == 'E' || lonRef == 'W');
            TFix f;
            f.lat = FromDegMin(U32(r + 17)) * (latRef == 'S' ? -1 : 1);
            f.lon = FromDegMin(U32(r + 22)) * (lonRef == 'W' ? -1 : 1);
            f.speedKmh = U32(r + 12) / 1000.0;
            const uint32_t second = U32(r + 8);
            f.utc = start > 0 && second < 86400u * 366 ? start + second : 0;
            out.AddFix(f, letters && U32(r) != 0 && U32(r + 4) != 0);
        }
        if (static_cast<int64_t>(got) < n * kRecord) break;
    }
    Commit(out, kLayoutGpsBox, c, rec, env);
}

}  // namespace vistrak::layout
