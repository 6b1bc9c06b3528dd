#pragma once
// The telemetry loader: reads the current recording's telemetry on a worker
// thread, then the next recording's ahead of time. Owned by the main window.
//
//   MyThreadData loader(catalogue, exePath);
//   loader.Start(gstrFrontFile, gintArrIndex, gstrNextFrontFile);
//   loader.WaitComplete(gintArrIndex);   // or poll catalogue[i].IsComplete()
//   ...
//   loader.Cancel();                     // before the catalogue is cleared
//
// Each Start runs one pass on a thread of its own: "Thread 1: <front>" is logged
// and the current record read unless it is complete; then, unless the next path
// is empty, unknown or complete, "gstrNextFrontFile : <next>" is logged and the
// next record read. The reader is chosen by the extension in any letter case.
// An error that ends the current record's reader ends the pass (the next record
// is read when it becomes current). Every record a pass takes up ends complete.
//
// A record is read by one pass only: the first claims it (atomically), a second
// waits for its bComplete. Passes are owned and joined, never self-releasing.
// The catalogue must not be cleared or appended to while a pass runs: call
// Cancel() first (it stops the passes between blocks and joins them; a record
// whose reading was cancelled is marked complete with what was read so far).
#include "FileData.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vistrak {

class MyThreadData {
public:
    // exePath: the folder of the log and traces (the program's own folder for a
    // portable copy) with its trailing '/'; the log is
    // exePath + "DebugFile.txt", MP4 traces go to exePath + "temp/".
    MyThreadData(TCatalogue& catalogue, std::string exePath);
    ~MyThreadData();  // cancels and joins
    MyThreadData(const MyThreadData&) = delete;
    MyThreadData& operator=(const MyThreadData&) = delete;

    // Starts a pass (see above). gintArrIndex is the current record's index
    // (FindFileDataIndex of gstrFrontFile); gstrNextFrontFile may be empty.
    void Start(const std::string& gstrFrontFile, int gintArrIndex, const std::string& gstrNextFrontFile);

    // Blocks until the record at index is complete, testing every poll interval.
    // Returns false at once for an index outside the catalogue.
    bool WaitComplete(int index, std::chrono::milliseconds poll = std::chrono::milliseconds(100)) const;

    // Stops all passes between blocks and joins them. Harmless when none runs.
    void Cancel();

    // True while some pass is still working.
    bool Busy() const;

    // Called on the loader's thread after a pass has read a record (its index;
    // the record is complete). Set it while no pass runs; an empty function
    // ends the reports, and returns only once no report is being made.
    void SetOnRecordRead(std::function<void(int index)> report);

    // gintSensorCount: the G-sensor sample count of the recording read last
    // (after a read-ahead, the next recording's).
    int SensorCount() const { return m_sensorCount.load(std::memory_order_acquire); }

private:
    struct Pass {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void Execute(const std::string& front, int index, const std::string& next);
    bool ReadRecord(const std::string& path, int index);
    void Log(const std::string& line) const;
    void ReapFinished();  // caller holds m_mutex

    void Report(int index);

    TCatalogue& m_catalogue;
    const std::string m_exePath;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sensorCount{0};
    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<Pass>> m_passes;
    std::mutex m_reportMutex;  // held while a report is made
    std::function<void(int)> m_report;
};

}  // namespace vistrak
