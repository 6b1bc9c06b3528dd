/*
 * Turns runs of fixed-size payload records in a byte source into a recording's GPS and G-sensor
 * arrays. The two payload readers clamp the wanted count to what the source holds, reserve room
 * for it, then let ForEachRecord hand over each record to be decoded and appended. A cancelled
 * read leaves ForEachRecord as TReadCancelled, so the arrays keep the blocks decoded before it.
 */
#include "ReaderSupport.h"

#include "ByteSearch.h"
#include "DebugLog.h"
#include "FieldDecoding.h"
#include "GraphPoints.h"

#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vistrak::detail {

int64_t RecordsInSource(TByteSource& src, int64_t from, int64_t wanted, int recordSize)
{
    if (wanted <= 0 || from < 0) return 0;
    const int64_t avail = src.Size() - from;
    // Also catches an offset past the end, where avail is negative. With 100 bytes, from 10 and
    // records of 36, avail is 90: two records count and the last 18 bytes do not.
    if (avail < recordSize) return 0;
    return std::min({wanted, avail / recordSize, kMaxTelemetrySamples});
}

void ForEachRecord(TByteSource& src, int64_t from, int64_t count, int recordSize, const TReaderEnv& env,
                   const std::function<void(const uint8_t*)>& onRecord)
{
    constexpr int64_t kRecordsPerBlock = 4096;
    std::vector<uint8_t> buf;
    int64_t done = 0;
    while (done < count) {
        // Tested once per block, so up to 4096 records are still delivered after a stop is asked
        // for.
        if (env.stop && env.stop->load(std::memory_order_relaxed)) throw TReadCancelled();
        const int64_t n = std::min(kRecordsPerBlock, count - done);
        buf.resize(static_cast<size_t>(n * recordSize));
        const size_t got = src.ReadAt(from + done * recordSize, buf.data(), buf.size());
        const int64_t whole = static_cast<int64_t>(got) / recordSize;
        // The pointer is good only during the call, since the next block reuses buf.
        for (int64_t i = 0; i < whole; ++i) onRecord(buf.data() + i * recordSize);
        if (whole < n) break;  // the file ended (or shrank) under us
        done += n;
    }
}

namespace {

// Keeps the first hit unless it lies before the anchor: with "gps0" at 50 and "gpsa" at 200, the
// search runs again from 200.
int64_t TagAfter(TByteSource& src, const TReaderEnv& env, const char* tag, int64_t first, int64_t anchor)
{
    if (first == -1 || anchor == -1 || first >= anchor) return first;
    return FindBytesInStream(src, tag, true, anchor, 4, env.stop);
}

}  // namespace

TTelemetryTags FindTelemetryTags(TByteSource& src, const TReaderEnv& env)
{
    // TagAfter's arguments below depend on this order: 0 and 2 are the anchors, 1 and 3 the data
    // tags.
    const std::vector<int64_t> at = FindFirstOfEach(src, {"gpsa", "gps0", "gsea", "gsen"}, 0, env.stop);
    return {TagAfter(src, env, "gps0", at[1], at[0]), TagAfter(src, env, "gsen", at[3], at[2])};
}

void ReadField4(TByteSource& src, int64_t off, uint8_t out[4])
{
    std::memset(out, 0, 4);
    // An offset of -1 reads three bytes from the start into out[1] to out[3] and leaves out[0] at
    // 0; at -4 or below nothing is read.
    if (off >= 0) src.ReadAt(off, out, 4);
    else if (off > -4) src.ReadAt(0, out - off, static_cast<size_t>(4 + off));
}

void AdviseLargePages(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // From the page that holds the first byte: the system places large blocks on
    // large-page boundaries, so the stretch that begins there is whole too.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    // Rounded down, so a partly covered last page is left out; the masks need a page size that is
    // a power of two.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    // The page-aligned start is an address computed as a number.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // NOLINT(performance-no-int-to-ptr)
#else
    (void)data;
    (void)bytes;
#endif
}

void LogLine(const TReaderEnv& env, const std::string& line)
{
    if (!env.exePath.empty()) prWriteTextDebug(line, env.exePath + kDebugLogName);
}

void StoreSensorCount(const TReaderEnv& env, size_t count)
{
    if (env.sensorCount) env.sensorCount->store(static_cast<int>(count), std::memory_order_release);
}

void ReadGpsPayload(TByteSource& src, int64_t from, int64_t wanted, TFileData& rec, const TReaderEnv& env,
                    const std::string& logLabel)
{
    const int64_t count = RecordsInSource(src, from, wanted, kGpsRecordSize);
    rec.arrGPSDATA.clear();
    rec.arrGPSDATA.reserve(static_cast<size_t>(count));
    if (!logLabel.empty()) LogLine(env, logLabel + " : " + std::to_string(count));
    ForEachRecord(src, from, count, kGpsRecordSize, env, [&](const uint8_t* r) {
        // A record that does not decode keeps its place as the empty sample, so
        // that the fixes after it stay in step with the seconds of the picture.
        TGPSDATA g;
        if (!DecodeGpsRecord(r, g)) g = TGPSDATA{};
        rec.arrGPSDATA.push_back(g);
    });
}

void ReadGSensorPayload(TByteSource& src, int64_t from, int64_t wanted, TFileData& rec, const TReaderEnv& env,
                        const std::string& logLabel)
{
    const int64_t n = RecordsInSource(src, from, wanted, kGSensorSampleSize);
    rec.arrGSENDATA.clear();
    rec.arrGSENGraph.clear();
    rec.arrGSENDATA.reserve(static_cast<size_t>(n));
    // Published before decoding, so after a cancelled or shortened read it can exceed the samples
    // stored.
    StoreSensorCount(env, static_cast<size_t>(n));
    if (!logLabel.empty()) LogLine(env, logLabel + " : " + std::to_string(n));
    ForEachRecord(src, from, n, kGSensorSampleSize, env,
                  [&](const uint8_t* s) { rec.arrGSENDATA.push_back(DecodeGSensorSample(s)); });
    // Needs all the samples, so it follows the loop; a cancelled read leaves the graph empty.
    rec.arrGSENGraph = MovAviGraphPoints(rec.arrGSENDATA);
}

}  // namespace vistrak::detail
