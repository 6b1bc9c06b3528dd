// MP4 recordings: "freeGPS" records, each with one GPS fix and its G-sensor
// samples (FreeGpsRecord.h has the two layouts).
#include "ByteSearch.h"
#include "DebugLog.h"
#include "FreeGpsRecord.h"
#include "GraphPoints.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace vistrak {

namespace {

constexpr int kMostSamplesPerRecord = FreeGpsSamplesOf(TFreeGpsLayout::Long);
// Bytes from one tag to the next when long records stand back to back.
constexpr int64_t kRecordSpan = static_cast<int64_t>(kFreeGpsLongRecord);
// Records that a recording of a quarter of an hour holds at one a second.
constexpr int64_t kFirstRoom = 1024;

const char* LayoutName(TFreeGpsLayout layout)
{
    return layout == TFreeGpsLayout::Compact ? kLayoutFreeGpsCompact : kLayoutFreeGps;
}

template <class T>
void GiveBackRoom(std::vector<T>& v)
{
    if (v.capacity() > 2 * v.size()) v.shrink_to_fit();
}

void ReadMp4(TByteSource& src, TFileData& rec, const TReaderEnv& env)
{
    // One search object for the whole file: each next tag is sought from one byte
    // after the last inside the block already read, and each record is decoded
    // from that block, so a file packed with tags still costs one pass.
    TTagSearch search(src, "freeGPS", env.stop);
    int64_t t = search.Find(0);
    if (t == -1) {
        rec.arrGPSDATA.clear();
        return;
    }
    rec.arrGPSDATA.clear();
    rec.arrGSENGraph.clear();
    rec.arrGSENDATA.clear();
    rec.sLayout = kLayoutFreeGps;
    // The sample cap counts every tag met, decoded or not, so that a file of
    // records that fail to decode ends the loop as soon as one that decodes.
    constexpr int64_t kMaxRecords = kMaxTelemetrySamples / kMostSamplesPerRecord;
    // Room for the records of a real recording first; when a file holds more,
    // room for a record every 148 bytes of what is left (whole records back to
    // back) at most, so that a file packed with records fills its arrays with one
    // move of the first few. Room is only address space until it is written, and
    // what stays unused is given back below.
    const auto makeRoom = [&](int64_t records, int64_t at) {
        const int64_t left = (src.Size() - at) / kRecordSpan + 1;
        const int64_t want = std::min(kMaxRecords, records == 0 ? std::min(left, kFirstRoom) : records + left);
        if (records == 0) {
            rec.arrGSENDATA.reserve(static_cast<size_t>(want * kMostSamplesPerRecord));
            rec.arrGSENGraph.reserve(static_cast<size_t>(want * kMostSamplesPerRecord));
            rec.arrGPSDATA.reserve(static_cast<size_t>(want));
        } else {
            // Only crafted files get here: tens of megabytes, written in full when
            // the records are packed.
            detail::ReserveLarge(rec.arrGSENDATA, static_cast<size_t>(want * kMostSamplesPerRecord));
            detail::ReserveLarge(rec.arrGSENGraph, static_cast<size_t>(want * kMostSamplesPerRecord));
            detail::ReserveLarge(rec.arrGPSDATA, static_cast<size_t>(want));
        }
    };
    makeRoom(0, t);
    try {
        uint8_t copy[kFreeGpsLongRecord];
        bool named = false;
        for (int64_t records = 0; t != -1 && records < kMaxRecords; ++records) {
            // The record's bytes from its tag, as many as the file holds of them.
            const uint8_t* r = search.Held(t, kFreeGpsLongRecord);
            size_t have = kFreeGpsLongRecord;
            if (!r) {
                have = search.ReadAt(t, copy, kFreeGpsLongRecord);
                r = copy;
            }
            // A record that the end of the file cuts is not decoded.
            const TFreeGpsLayout layout = FreeGpsLayoutOf(r, have);
            if (layout != TFreeGpsLayout::None) {
                if (rec.arrGSENDATA.size() + kMostSamplesPerRecord > rec.arrGSENDATA.capacity())
                    makeRoom(static_cast<int64_t>(rec.arrGSENDATA.size() / kMostSamplesPerRecord), t);
                // A record that does not decode adds nothing; the next tag is sought all the same.
                if (AppendFreeGpsRecord(r, layout, rec)) {
                    // The graph points of the new samples are derived while they are at hand.
                    AppendMp4GraphPoints(rec.arrGSENDATA, rec.arrGSENGraph);
                    // The layout of the first record read names the file's.
                    if (!named) rec.sLayout = LayoutName(layout);
                    named = true;
                }
            }
            t = search.Find(t + 1);
        }
    } catch (...) {
        rec.arrGSENGraph.clear();  // derived only from a complete read
        throw;
    }
    // Points are appended from the second sample on; a file of one compact
    // record has a single sample, whose point is 0 on each axis.
    if (rec.arrGSENGraph.size() != rec.arrGSENDATA.size()) rec.arrGSENGraph = Mp4GraphPoints(rec.arrGSENDATA);
    GiveBackRoom(rec.arrGSENDATA);
    GiveBackRoom(rec.arrGSENGraph);
    GiveBackRoom(rec.arrGPSDATA);
    detail::StoreSensorCount(env, rec.arrGSENDATA.size());
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReadMp4Finishing(TByteSource& src, const std::string& fileName, TFileData& rec, const TReaderEnv& env,
                      const std::function<void()>& close)
{
    auto finish = [&] {
        close();
        rec.bProcessing.store(false, std::memory_order_relaxed);
        rec.SetComplete();
        if (!env.exePath.empty()) prWriteTextDebug("종료", env.exePath + "temp/ZOBRIK_" + BaseName(fileName) + ".txt");
    };
    try {
        ReadMp4(src, rec, env);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace

void ReadMp4TelemetryFrom(TByteSource& src, const std::string& fileName, TFileData& rec, const TReaderEnv& env)
{
    rec.bProcessing.store(true, std::memory_order_relaxed);
    ReadMp4Finishing(src, fileName, rec, env, [] {});
}

void ReadMp4Telemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    rec.bProcessing.store(true, std::memory_order_relaxed);
    auto src = std::make_unique<TFileSource>(FileName);  // bProcessing stays true after an open failure
    ReadMp4Finishing(*src, FileName, rec, env, [&] { src.reset(); });
}

}  // namespace vistrak
