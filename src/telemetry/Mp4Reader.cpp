// MP4 recordings: "freeGPS" records, each with one GPS fix and five G-sensor
// samples in the 104 bytes from 44 bytes after the tag.
#include "ByteSearch.h"
#include "DebugLog.h"
#include "FieldDecoding.h"
#include "GraphPoints.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <memory>
#include <string_view>

namespace vistrak {

namespace {

constexpr int64_t kBlockOffset = 44;
constexpr size_t kBlockSize = 104;
constexpr int kSamplesPerRecord = 5;

// A 4-byte little-endian field as the text of its bytes, most significant first.
std::string FieldHex(const uint8_t* p)
{
    const char reversed[4] = {static_cast<char>(p[3]), static_cast<char>(p[2]), static_cast<char>(p[1]),
                              static_cast<char>(p[0])};
    return BytesToHexText(std::string_view(reversed, 4));
}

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
    if (!RoundToMicro(DegMinToDegrees(HexToSingle(FieldHex(b + 28)) / 100.0), gps.dwLat)) return false;
    if (!RoundToMicro(DegMinToDegrees(HexToSingle(FieldHex(b + 32)) / 100.0), gps.dwLon)) return false;
    if (!RoundToInt32(HexToSingle(FieldHex(b + 36)), gps.usSpeed)) return false;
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
    int64_t t = FindBytesInStream(src, "freeGPS", true, 0, 7, env.stop);
    if (t == -1) {
        rec.arrGPSDATA.clear();
        return true;
    }
    rec.arrGPSDATA.clear();
    rec.arrGSENGraph.clear();
    rec.arrGSENDATA.clear();
    while (t != -1 && static_cast<int64_t>(rec.arrGSENDATA.size()) + kSamplesPerRecord <= kMaxTelemetrySamples) {
        uint8_t block[kBlockSize];
        // A block that the end of the file cuts is not decoded.
        if (src.ReadAt(t + kBlockOffset, block, kBlockSize) == kBlockSize) {
            TGPSDATA gps;
            TGSensorData samples[kSamplesPerRecord];
            if (DecodeBlock(block, gps, samples)) {
                rec.arrGSENDATA.insert(rec.arrGSENDATA.end(), samples, samples + kSamplesPerRecord);
                // A record without a position (longitude within +-50 degrees) adds no GPS sample.
                if (gps.dwLon < -50 || gps.dwLon > 50) rec.arrGPSDATA.push_back(gps);
            }
        }
        t = FindBytesInStream(src, "freeGPS", true, t + 1, 7, env.stop);
    }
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
