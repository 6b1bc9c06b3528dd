// A top-level "free" box holding a "gps " box (NMEA sentences, each after its
// bracketed millisecond time) and a "3gf " box (10-byte big-endian records: a
// 32-bit time in ms, then up-down, left-right and front-rear acceleration as
// signed 16-bit counts, 128 to the G).
#include "IsoLayouts.h"
#include "Nmea.h"

#include <algorithm>

namespace vistrak::layout {

namespace {

constexpr int kAccelRecord = 10;
constexpr double kCountsPerG = 128.0;
// NMEA text read at most (a day at one fix a second takes about 15 MB).
constexpr int64_t kMaxNmeaText = 64 << 20;

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }

void ReadAccel(TByteSource& src, const iso::TBox& box, const TReaderEnv& env, TReadout& out)
{
    const int64_t records = std::min<int64_t>(box.PayloadSize() / kAccelRecord, kMaxTelemetrySamples);
    constexpr int64_t kBlock = 4096;
    std::vector<uint8_t> buf;
    for (int64_t done = 0; done < records; done += kBlock) {
        CheckStop(env);
        const int64_t n = std::min(kBlock, records - done);
        buf.resize(static_cast<size_t>(n * kAccelRecord));
        const size_t got = src.ReadAt(box.Payload() + done * kAccelRecord, buf.data(), buf.size());
        for (int64_t i = 0; i < static_cast<int64_t>(got) / kAccelRecord; ++i) {
            const uint8_t* r = buf.data() + i * kAccelRecord;
            // An all-ones time ends the records written (the rest is padding).
            if (r[0] == 0xFF && r[1] == 0xFF && r[2] == 0xFF && r[3] == 0xFF) return;
            out.AddAccel({S16(r + 6) / kCountsPerG, S16(r + 8) / kCountsPerG, S16(r + 4) / kCountsPerG});
        }
        if (static_cast<int64_t>(got) < n * kAccelRecord) return;
    }
}

}  // namespace

bool ReadFreeNmea(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    TReadout out;
    bool found = false;
    for (const iso::TBox& b : iso::Children(src, p.box)) {
        CheckStop(env);
        if (b.type == iso::FourCC("gps ")) {
            std::string text = iso::LoadPayload(src, b, kMaxNmeaText);
            for (const nmea::TNmeaFix& f : nmea::ParseFixes(text)) out.AddFix(f.fix, f.valid);
            found = true;
        } else if (b.type == iso::FourCC("3gf ")) {
            ReadAccel(src, b, env, out);
            found = true;
        }
    }
    if (!found) return false;
    Commit(out, kLayoutFreeNmea, c, rec, env);
    return true;
}

}  // namespace vistrak::layout
