// MP4 recordings: "freeGPS" records, each with one GPS fix and five G-sensor
// samples in the 104 bytes from 44 bytes after the tag.
#include "ByteSearch.h"
#include "DebugLog.h"
#include "FieldDecoding.h"
#include "GraphPoints.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace vistrak {

namespace {

constexpr int64_t kBlockOffset = 44;
constexpr size_t kBlockSize = 104;
constexpr int kSamplesPerRecord = 5;

// A 4-byte little-endian float field: the value HexToSingle gives for the text
// of its bytes, most significant first (bytes 00 58 69 45 read as 45695800).
double FloatField(const uint8_t* p) { return SingleFromBits(static_cast<uint32_t>(ReadI32LE(p))); }

// Decodes one block; false (nothing stored) when a value is too large to round.
bool DecodeBlock(const uint8_t* b, TGPSDATA& gps, TGSensorData samples[kSamplesPerRecord])
{
    gps = TGPSDATA{};
    gps.wHour = ReadI32LE(b);
    gps.wMinute = ReadI32LE(b + 4);
    gps.wSecond = ReadI32LE(b + 8);
    gps.wYear = ReadI32LE(b + 12);
    gps.wMonth = ReadI32LE(b + 16);
    gps.wDay = ReadI32LE(b + 20);
    if (!RoundToMicro(DegMinToDegrees(FloatField(b + 28) / 100.0), gps.dwLat)) return false;
    if (!RoundToMicro(DegMinToDegrees(FloatField(b + 32) / 100.0), gps.dwLon)) return false;
    if (!RoundToInt32(FloatField(b + 36), gps.usSpeed)) return false;
    for (int k = 0; k < kSamplesPerRecord; ++k) {
        samples[k] = TGSensorData{};
        samples[k].x = ReadI32LE(b + 44 + 12 * k);
        samples[k].y = ReadI32LE(b + 48 + 12 * k);
        samples[k].z = ReadI32LE(b + 52 + 12 * k);
    }
    return true;
}

bool ReadMp4(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    // One search object for the whole file: each next tag is sought from one byte
    // after the last inside the block already read, and each record's bytes come
    // from that block, so a file packed with tags still costs one pass.
    TTagSearch search(src, "freeGPS", env.stop);
    int64_t t = search.Find(0);
    if (t == -1) {
        rec.arrGPSDATA.clear();
        return true;
    }
    rec.arrGPSDATA.clear();
    rec.arrGSENGraph.clear();
    rec.arrGSENDATA.clear();
    // The sample cap counts every tag met, decoded or not, so that a file of
    // records that fail to decode ends the loop as soon as one that decodes.
    constexpr int64_t kMaxRecords = kMaxTelemetrySamples / kSamplesPerRecord;
    // Room for a record every 148 bytes (whole records back to back) at most, so
    // that a file packed with records fills its arrays without moving them; the
    // room is only address space until it is written, and what stays unused is
    // given back below.
    const int64_t room = std::min(kMaxRecords, (src.Size() - t) / (kBlockOffset + static_cast<int64_t>(kBlockSize)) + 1);
    rec.arrGSENDATA.reserve(static_cast<size_t>(room * kSamplesPerRecord));
    rec.arrGPSDATA.reserve(static_cast<size_t>(room));
    for (int64_t records = 0; t != -1 && records < kMaxRecords; ++records) {
        uint8_t block[kBlockSize];
        // A block that the end of the file cuts is not decoded.
        if (search.ReadAt(t + kBlockOffset, block, kBlockSize) == kBlockSize) {
            TGPSDATA gps;
            TGSensorData samples[kSamplesPerRecord];
            if (DecodeBlock(block, gps, samples)) {
                rec.arrGSENDATA.insert(rec.arrGSENDATA.end(), samples, samples + kSamplesPerRecord);
                // A record without a position (longitude within +-50 degrees) adds no GPS sample.
                if (gps.dwLon < -50 || gps.dwLon > 50) rec.arrGPSDATA.push_back(gps);
            }
        }
        t = search.Find(t + 1);
    }
    if (rec.arrGSENDATA.capacity() > 2 * rec.arrGSENDATA.size()) rec.arrGSENDATA.shrink_to_fit();
    if (rec.arrGPSDATA.capacity() > 2 * rec.arrGPSDATA.size()) rec.arrGPSDATA.shrink_to_fit();
    rec.arrGSENGraph = Mp4GraphPoints(rec.arrGSENDATA);
    detail::StoreSensorCount(env, rec.arrGSENDATA.size());
    return true;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadMp4Finishing(TByteSource& src, const std::string& fileName, TFileData& rec, const TReaderEnv& env,
                      const std::function<void()>& close)
{
    auto finish = [&] {
        close();
        rec.bProcessing.store(false, std::memory_order_relaxed);
        rec.SetComplete();
        if (!env.exePath.empty())
            prWriteTextDebug("종료", env.exePath + "temp/ZOBRIK_" + BaseName(fileName) + ".txt");
    };
    bool result;
    try {
        result = ReadMp4(src, rec, env);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

} // namespace

bool ReadMp4TelemetryFrom(TByteSource& src, const std::string& fileName, TFileData& rec, const TReaderEnv& env)
{
    rec.bProcessing.store(true, std::memory_order_relaxed);
    return ReadMp4Finishing(src, fileName, rec, env, [] {});
}

bool ReadMp4Telemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    rec.bProcessing.store(true, std::memory_order_relaxed);
    auto src = std::make_unique<TFileSource>(FileName);  // bProcessing stays true after an open failure
    return ReadMp4Finishing(*src, FileName, rec, env, [&] { src.reset(); });
}

} // namespace vistrak
