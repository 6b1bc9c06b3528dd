// AVI recordings: "gps0" and "gsen" chunks (little-endian data size after the
// code), found by searching for their codes after "gpsa" and "gsea".
#include "ByteSearch.h"
#include "FieldDecoding.h"
#include "GraphPoints.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <cstring>
#include <memory>

namespace vistrak {

namespace {

bool ReadAvi(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    char signature[4] = {};
    if (src.ReadAt(0, signature, 4) != 4 || std::memcmp(signature, "RIFF", 4) != 0) return false;

    const detail::TTelemetryTags tags = detail::FindTelemetryTags(src, env);
    const int64_t t = tags.gps;
    if (t == -1) {
        rec.arrGPSDATA.clear();
    } else {
        uint8_t field[4];
        detail::ReadField4(src, t + 4, field);
        const int64_t count =
            detail::RecordsInSource(src, t + 8, ReadI32LE(field) / kGpsRecordSize, kGpsRecordSize);
        rec.arrGPSDATA.clear();
        rec.arrGPSDATA.reserve(static_cast<size_t>(count));
        detail::LogLine(env, "intTotalGPSSize : " + std::to_string(count));
        detail::ForEachRecord(src, t + 8, count, kGpsRecordSize, env, [&](const uint8_t* r) {
            TGPSDATA g;
            if (DecodeGpsRecord(r, g)) rec.arrGPSDATA.push_back(g);
        });
    }

    const int64_t u = tags.gsen;
    if (u == -1) {
        rec.arrGSENDATA.clear();
        return true;
    }
    uint8_t field[4];
    detail::ReadField4(src, u + 4, field);
    const int64_t n = detail::RecordsInSource(src, u + 8, ReadI32LE(field) / kGSensorSampleSize, kGSensorSampleSize);
    rec.arrGSENDATA.clear();
    rec.arrGSENGraph.clear();
    rec.arrGSENDATA.reserve(static_cast<size_t>(n));
    detail::StoreSensorCount(env, static_cast<size_t>(n));
    detail::LogLine(env, "intTotalGSENSize : " + std::to_string(n));
    detail::ForEachRecord(src, u + 8, n, kGSensorSampleSize, env,
                          [&](const uint8_t* s) { rec.arrGSENDATA.push_back(DecodeGSensorSample(s)); });
    rec.arrGSENGraph = MovAviGraphPoints(rec.arrGSENDATA);
    return true;
}

} // namespace

bool ReadAviTelemetryFrom(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    return detail::FinishWithComplete(rec, [&] { return ReadAvi(src, rec, env); }, [] {});
}

bool ReadAviTelemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    auto src = std::make_unique<TFileSource>(FileName);  // an open failure leaves the record as it was
    return detail::FinishWithComplete(rec, [&] { return ReadAvi(*src, rec, env); }, [&] { src.reset(); });
}

} // namespace vistrak
