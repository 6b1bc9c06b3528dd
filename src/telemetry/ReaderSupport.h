#pragma once
// Pieces the three readers share: reading runs of fixed-size payload records,
// writing their log lines, and ending a read with the record marked complete.
#include "ByteSource.h"
#include "FileData.h"
#include "TelemetryReaders.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrak::detail {

// Whole records of recordSize bytes that the source holds from offset `from`,
// at most `wanted` and at most kMaxTelemetrySamples.
int64_t RecordsInSource(TByteSource& src, int64_t from, int64_t wanted, int recordSize);

// Calls onRecord for each of `count` records of recordSize bytes from `from`,
// reading the payload in blocks and checking the stop flag between them.
void ForEachRecord(TByteSource& src, int64_t from, int64_t count, int recordSize, const TReaderEnv& env,
                   const std::function<void(const uint8_t*)>& onRecord);

// Reads 4 bytes at off; bytes outside the source read as 0.
void ReadField4(TByteSource& src, int64_t off, uint8_t out[4]);

// Offsets of the "gps0" tag (the first at or after the first "gpsa", or from
// the start when there is no "gpsa") and of the "gsen" tag (likewise after
// "gsea"), -1 when absent. One pass over the file finds all four tags; a second
// search runs only when a data tag comes before its "a" tag.
struct TTelemetryTags {
    int64_t gps = -1, gsen = -1;
};
TTelemetryTags FindTelemetryTags(TByteSource& src, const TReaderEnv& env);

// Asks the system to back [data, data + bytes) with large pages (2 MiB) where
// whole ones fit, when they are first written: an array of tens of megabytes then
// costs a few dozen page faults instead of thousands. Advice only (nothing
// changes where it is not supported); for arrays far beyond a real recording's.
void AdviseLargePages(const void* data, size_t bytes);

// Room for count elements and 2 MiB more, advised as above, so that the last
// stretch written lies within a whole large page too.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t count)
{
    if (count <= v.capacity()) return;
    v.reserve(count + ((size_t{2} << 20) + sizeof(T) - 1) / sizeof(T));
    AdviseLargePages(v.data(), v.capacity() * sizeof(T));
}

void LogLine(const TReaderEnv& env, const std::string& line);

void StoreSensorCount(const TReaderEnv& env, size_t count);

// Replace the record's GPS fixes, or its G-sensor samples and their graph points, with
// the whole records that the source holds of the `wanted` ones from `from`. A GPS
// record that does not decode is stored as the empty sample (IsEmptyFix). A non-empty logLabel logs
// "<logLabel> : <count>" before the records are decoded.
void ReadGpsPayload(TByteSource& src, int64_t from, int64_t wanted, TFileData& rec, const TReaderEnv& env,
                    const std::string& logLabel);
void ReadGSensorPayload(TByteSource& src, int64_t from, int64_t wanted, TFileData& rec, const TReaderEnv& env,
                        const std::string& logLabel);

// Runs body; then, on every path, runs close and marks the record complete
// (release order). An exception of body is passed on afterwards.
template <class Body, class Close>
bool FinishWithComplete(TFileData& rec, Body&& body, Close&& close)
{
    bool result = false;
    try {
        result = body();
    } catch (...) {
        close();
        rec.SetComplete();
        throw;
    }
    close();
    rec.SetComplete();
    return result;
}

// Opens the file and runs read(source) as FinishWithComplete does, closing the file
// before the record is marked complete. A file that cannot be opened is a source
// without bytes; what that leaves in the record is the reader's business.
template <class Read>
bool ReadFileFinishing(const std::string& fileName, TFileData& rec, Read&& read)
{
    auto src = std::make_unique<TFileSource>(fileName);
    return FinishWithComplete(
        rec, [&] { return read(*src); }, [&] { src.reset(); });
}

}  // namespace vistrak::detail
