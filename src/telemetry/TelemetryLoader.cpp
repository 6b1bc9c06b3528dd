#include "TelemetryLoader.h"

#include "DebugLog.h"
#include "TelemetryReaders.h"

namespace vistrak {

MyThreadData::MyThreadData(TCatalogue& catalogue, std::string exePath)
    : m_catalogue(catalogue), m_exePath(std::move(exePath))
{
}

MyThreadData::~MyThreadData() { Cancel(); }

void MyThreadData::Start(const std::string& gstrFrontFile, int gintArrIndex, const std::string& gstrNextFrontFile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ReapFinished();
    auto pass = std::make_unique<Pass>();
    Pass* p = pass.get();
    p->thread = std::thread([this, p, front = gstrFrontFile, index = gintArrIndex, next = gstrNextFrontFile] {
        try {
            Execute(front, index, next);
        } catch (...) {
            // Nothing leaves the thread; every record taken up is already complete.
        }
        p->done.store(true, std::memory_order_release);
    });
    m_passes.push_back(std::move(pass));
}

bool MyThreadData::WaitComplete(int index, std::chrono::milliseconds poll) const
{
    if (index < 0 || index >= m_catalogue.Count()) return false;
    const TFileData& rec = m_catalogue[index];
    while (!rec.IsComplete()) std::this_thread::sleep_for(poll);
    return true;
}

void MyThreadData::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop.store(true, std::memory_order_relaxed);
    for (auto& pass : m_passes)
        if (pass->thread.joinable()) pass->thread.join();
    m_passes.clear();
    m_stop.store(false, std::memory_order_relaxed);
}

bool MyThreadData::Busy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& pass : m_passes)
        if (!pass->done.load(std::memory_order_acquire)) return true;
    return false;
}

void MyThreadData::ReapFinished()
{
    for (auto it = m_passes.begin(); it != m_passes.end();) {
        if ((*it)->done.load(std::memory_order_acquire)) {
            (*it)->thread.join();
            it = m_passes.erase(it);
        } else {
            ++it;
        }
    }
}

void MyThreadData::SetOnRecordRead(std::function<void(int index)> report)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    m_report = std::move(report);
}

void MyThreadData::Report(int index)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (m_report) m_report(index);
}

void MyThreadData::Log(const std::string& line) const
{
    // A line that cannot be written does not stop the reading.
    prWriteTextDebug(line, m_exePath + kDebugLogName);
}

void MyThreadData::Execute(const std::string& front, int index, const std::string& next)
{
    if (index < 0 || index >= m_catalogue.Count()) return;
    if (!m_catalogue[index].IsComplete()) {
        Log("Thread 1: " + front);
        if (!ReadRecord(front, index)) return;
    }
    if (next.empty() || m_stop.load(std::memory_order_relaxed)) return;
    const int j = m_catalogue.FindFileDataIndex(next);
    if (j == -1 || m_catalogue[j].IsComplete()) return;
    Log("gstrNextFrontFile : " + next);
    ReadRecord(m_catalogue[j].Dir, j);
}

bool MyThreadData::ReadRecord(const std::string& path, int index)
{
    TFileData& rec = m_catalogue[index];
    if (rec.bClaimed.exchange(true, std::memory_order_acq_rel)) {
        // Another pass reads this record: wait for it instead of reading it twice.
        while (!rec.IsComplete() && !m_stop.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (rec.IsComplete()) Report(index);  // whoever waited for this pass hears of it too
        return true;
    }
    TReaderEnv env{m_exePath, &m_stop, &m_sensorCount};
    bool read = true;
    try {
        ReadTelemetryByExtension(path, rec, env);
    } catch (...) {
        // The file could not be opened or the reading was cancelled: the record
        // is complete all the same, since the play control waits for it.
        if (!rec.IsComplete()) rec.SetComplete();
        read = false;
    }
    Report(index);
    return read;
}

}  // namespace vistrak
