#pragma once
// Settings of one TFFPlayer that its playback threads read: volume, mute, hook,
// speed, clock choice, vertical flip, filter text and filter commands. They stay
// from one file to the next. Written on the window thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vistrak::player {

struct TFilterCommand {
    std::string strTarget;
    std::string strCmd;
    std::string strArg;
    int iFlags = 0;
    uint64_t iSeq = 0;  // when it was sent
};

struct TPlayerShared {
    std::atomic<int> iVolume{128};
    std::atomic<bool> bMute{false};
    std::atomic<bool> bAudioHook{false};
    std::atomic<double> dSpeed{1.0};
    std::atomic<int> iSyncType{0};
    std::atomic<bool> bVerticalFlip{false};
    std::atomic<bool> bDisableAudio{false};
    // The decoder may leave out its loop filters while the picture is shown small
    // (see TVideoWorker::ReducedDecoding).
    std::atomic<bool> bReducedDecoding{true};

    // Bumped by every change of the filter text or a new command.
    std::atomic<uint64_t> iFilterSeq{0};

    void SetFilterText(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        m_filterText = text;
        iFilterSeq.fetch_add(1);
    }
    std::string FilterText() const
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        return m_filterText;
    }
    // Keeps the last value of each command (target and name), to send it again
    // when the graph is rebuilt.
    void AddCommand(TFilterCommand cmd)
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        cmd.iSeq = iFilterSeq.fetch_add(1) + 1;
        for (auto& c : m_commands)
            if (c.strTarget == cmd.strTarget && c.strCmd == cmd.strCmd) {
                c = std::move(cmd);
                return;
            }
        m_commands.push_back(std::move(cmd));
    }
    // Commands sent after `seq` (all of them for 0).
    std::vector<TFilterCommand> CommandsAfter(uint64_t seq) const
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        std::vector<TFilterCommand> out;
        for (const auto& c : m_commands)
            if (c.iSeq > seq) out.push_back(c);
        return out;
    }
    void SetFilterError(const std::string& error)
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        m_filterError = error;
    }
    std::string FilterError() const
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        return m_filterError;
    }

private:
    mutable std::mutex m_filterLock;
    std::string m_filterText;
    std::vector<TFilterCommand> m_commands;
    std::string m_filterError;
};

}  // namespace vistrak::player
