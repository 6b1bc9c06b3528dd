// AVI recordings: "gps0" and "gsen" chunks (little-endian data size after the
// code), found by searching for their codes after "gpsa" and "gsea".
#include "ByteSearch.h"
#include "FieldDecoding.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <cstring>

namespace vistrak {

namespace {

// Returns false only when the first four bytes are not "RIFF"; a recording with neither tag still
// returns true, with both lists emptied. The two parts are independent, so a missing GPS tag does
// not stop the G-sensor read.
bool ReadAvi(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    char signature[4] = {};
    if (src.ReadAt(0, signature, 4) != 4 || std::memcmp(signature, "RIFF", 4) != 0) return false;

    const detail::TTelemetryTags tags = detail::FindTelemetryTags(src, env);
    if (tags.gps != -1 || tags.gsen != -1) rec.sLayout = kLayoutAviChunks;
    const int64_t t = tags.gps;
    if (t == -1) {
        rec.arrGPSDATA.clear();
    } else {
        uint8_t field[4];
        detail::ReadField4(src, t + 4, field);
        // The size field sits 4 bytes after the start of the code and the payload 8 bytes after
        // it: a tag at 1000 has its size at 1004 and its records from 1008. The integer division
        // leaves an incomplete last record out of the count.
        detail::ReadGpsPayload(src, t + 8, ReadI32LE(field) / kGpsRecordSize, rec, env, "intTotalGPSSize");
    }

    const int64_t u = tags.gsen;
    if (u == -1) {
        rec.arrGSENDATA.clear();
        return true;
    }
    uint8_t field[4];
    detail::ReadField4(src, u + 4, field);
    detail::ReadGSensorPayload(src, u + 8, ReadI32LE(field) / kGSensorSampleSize, rec, env, "intTotalGSENSize");
    return true;
}

}  // namespace

bool ReadAviTelemetryFrom(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    return detail::FinishWithComplete(
        rec, [&] { return ReadAvi(src, rec, env); }, [] {});
}

bool ReadAviTelemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    return detail::ReadFileFinishing(FileName, rec, [&](TByteSource& src) { return ReadAvi(src, rec, env); });
}

}  // namespace vistrak
