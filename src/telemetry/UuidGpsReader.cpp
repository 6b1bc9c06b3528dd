// A "uuid" box with the identifier 9b630f8d-6374-40ec-8204-bc5ff5091728: after
// the identifier a 17-byte header, then 20-byte big-endian records: time in
// seconds since 1904, speed in miles an hour (16 bits), six bytes not used here,
// latitude and longitude in semicircles (2^31 = 180 degrees). A position of
// 0x80000000 marks a record without a fix.
#include "IsoLayouts.h"

#include <algorithm>

namespace vistrak::layout {

namespace {

constexpr int64_t kRecordsStart = 16 + 17;
constexpr int kRecord = 20;
constexpr double kKmhPerMph = 1.609344;
constexpr double kDegreesPerSemicircle = 180.0 / 2147483648.0;

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

void ReadUuidGps(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    TReadout out;
    const int64_t from = p.box.Payload() + kRecordsStart;
    const int64_t records = std::min<int64_t>(std::max<int64_t>(0, p.box.PayloadSize() - kRecordsStart) / kRecord,
                                              kMaxTelemetrySamples);
    constexpr int64_t kBlock = 4096;
    std::vector<uint8_t> buf;
    for (int64_t done = 0; done < records; done += kBlock) {
        CheckStop(env);
        const int64_t n = std::min(kBlock, records - done);
        buf.resize(static_cast<size_t>(n * kRecord));
        const size_t got = src.ReadAt(from + done * kRecord, buf.data(), buf.size());
        for (int64_t i = 0; i < static_cast<int64_t>(got) / kRecord; ++i) {
            const uint8_t* r = buf.data() + i * kRecord;
            const uint32_t lat = U32(r + 12), lon = U32(r + 16);
            TFix f;
            f.lat = static_cast<int32_t>(lat) * kDegreesPerSemicircle;
            f.lon = static_cast<int32_t>(lon) * kDegreesPerSemicircle;
            f.speedKmh = (r[4] << 8 | r[5]) * kKmhPerMph;
            const int64_t t = U32(r);
            f.utc = t > kSeconds1904To1970 ? t - kSeconds1904To1970 : 0;
            out.AddFix(f, lat != 0x80000000u && lon != 0x80000000u);
        }
        if (static_cast<int64_t>(got) < n * kRecord) break;
    }
    Commit(out, kLayoutUuidGps, c, rec, env);
}

}  // namespace vistrak::layout
