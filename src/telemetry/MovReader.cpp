// MOV recordings: top-level "gps0" and "gsen" boxes (big-endian size in front of
// the type), found by searching for their names after "gpsa" and "gsea".
#include "ByteSearch.h"
#include "FieldDecoding.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <algorithm>

namespace vistrak {

namespace {

constexpr int64_t kMaxGpsPayload = 9600;  // 300 records

bool ReadMov(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    const detail::TTelemetryTags tags = detail::FindTelemetryTags(src, env);
    if (tags.gps != -1 || tags.gsen != -1) rec.sLayout = kLayoutMovBoxes;
    const int64_t t = tags.gps;
    if (t == -1) {
        rec.arrGPSDATA.clear();
    } else {
        uint8_t field[4];
        detail::ReadField4(src, t - 4, field);
        // A box too large for 300 records ends the reading; a size below its own
        // header gives no records and the G-sensor box is still read.
        const int64_t payload = std::max<int64_t>(0, static_cast<int64_t>(ReadI32BE(field)) - 8);
        if (payload > kMaxGpsPayload) return false;
        detail::ReadGpsPayload(src, t + 4, payload / kGpsRecordSize, rec, env, {});
    }

    const int64_t u = tags.gsen;
    if (u == -1) {
        rec.arrGSENDATA.clear();
        return true;
    }
    uint8_t field[4];
    detail::ReadField4(src, u - 4, field);
    // The count covers the whole payload although the samples begin 4 bytes into it.
    const int64_t wanted = (static_cast<int64_t>(ReadI32BE(field)) - 8) / kGSensorSampleSize;
    detail::ReadGSensorPayload(src, u + 8, wanted, rec, env, {});
    return true;
}

}  // namespace

bool ReadMovTelemetryFrom(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    return detail::FinishWithComplete(
        rec, [&] { return ReadMov(src, rec, env); }, [] {});
}

bool ReadMovTelemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    return detail::ReadFileFinishing(FileName, rec, [&](TByteSource& src) { return ReadMov(src, rec, env); });
}

}  // namespace vistrak
