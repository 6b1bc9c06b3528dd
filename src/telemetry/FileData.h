#pragma once
// One recording of the catalogue, and the catalogue itself.
#include "TelemetryTypes.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vistrak {

// The named channels a recording set may hold, in the order a window lays them out.
enum class TChannelName : uint8_t { Front, Rear, Interior, Left, Right, LeftPillar, RightPillar };
inline constexpr TChannelName kAllChannelNames[] = {
    TChannelName::Front, TChannelName::Rear,       TChannelName::Interior,   TChannelName::Left,
    TChannelName::Right, TChannelName::LeftPillar, TChannelName::RightPillar};

// The channel's short name as the console reads and writes it: "front", "rear",
// "interior", "left", "right", "left_pillar", "right_pillar".
constexpr const char* ChannelKey(TChannelName channel)
{
    switch (channel) {
    case TChannelName::Front: return "front";
    case TChannelName::Rear: return "rear";
    case TChannelName::Interior: return "interior";
    case TChannelName::Left: return "left";
    case TChannelName::Right: return "right";
    case TChannelName::LeftPillar: return "left_pillar";
    case TChannelName::RightPillar: return "right_pillar";
    }
    return "front";
}

struct TChannelFile {
    TChannelName channel = TChannelName::Front;
    std::string path;
};

// What a camera wrote about the event it saved a folder of recordings for.
struct TClipEvent {
    std::string sTime;  // "yyyy-MM-dd hh:nn:ss" as the camera wrote it; empty when none or not a time
    std::string sCity;
    std::string sReason;  // the camera's own word for why it saved the clip
    bool bPlace = false;  // dLat and dLon hold the place the camera estimated
    double dLat = 0;
    double dLon = 0;
};

struct TFileData {
    std::string FileName;                 // display name, unique in the catalogue
    std::string sDateTime;                // "yyyy-MM-dd hh:nn:ss"
    std::string sFileSize;                // e.g. "153,600 k"
    std::string Duration;                 // always empty
    std::string Dir;                      // full path of the (front) file: the record's key
    std::string sType;                    // type text in the language of the scan
    std::vector<std::string> arrGPSTime;  // never filled
    std::vector<TGPSDATA> arrGPSDATA;
    std::vector<TGSensorData> arrGSENDATA;
    std::vector<TGSensorData> arrGSENGraph;
    // Set last by the telemetry loader (release); read by the window thread (acquire).
    std::atomic<bool> bComplete{false};
    std::string sRearFile;  // rear file of an A.MP4/B.MP4 pair, else empty
    // The recording set's channels beside the front (Dir) and rear (sRearFile), in
    // channel order; empty for a recording of one or two channels.
    std::vector<TChannelFile> arrExtraChannels;
    // The event of the folder the recording was saved in, when the camera wrote one.
    std::optional<TClipEvent> event;
    // Name of the telemetry layout the reader recognised (kLayout… below), empty
    // when none was found. Written by the reader before bComplete.
    std::string sLayout;
    std::atomic<bool> bProcessing{false};
    // Taken by the first telemetry loader that reads the record, so that no
    // second loader reads it at the same time.
    std::atomic<bool> bClaimed{false};

    TFileData() = default;
    TFileData(const TFileData&) = delete;
    TFileData& operator=(const TFileData&) = delete;

    bool IsComplete() const { return bComplete.load(std::memory_order_acquire); }
    void SetComplete() { bComplete.store(true, std::memory_order_release); }
};

// arrFileData with its count and lookups. Records are appended and never moved
// (a deque keeps references valid), and only cleared as a whole once no
// telemetry loader runs.
class TCatalogue {
public:
    // Appends an empty record and returns it; gintFileIndex grows by one.
    TFileData& Append(const std::string& fileName, const std::string& dir)
    {
        TFileData& d = arrFileData.emplace_back();
        d.FileName = fileName;
        d.Dir = dir;
        m_byName.insert(fileName);
        m_byDir.emplace(dir, gintFileIndex);
        ++gintFileIndex;
        return d;
    }

    void Clear()
    {
        arrFileData.clear();
        m_byName.clear();
        m_byDir.clear();
        gintFileIndex = 0;
    }

    // Index of the first record whose Dir equals path exactly, or -1.
    int FindFileDataIndex(const std::string& path) const
    {
        auto it = m_byDir.find(path);
        return it == m_byDir.end() ? -1 : it->second;
    }

    // True when a record with this display name exists (exact comparison).
    bool IsFileNameListed(const std::string& name) const { return m_byName.contains(name); }

    int Count() const { return gintFileIndex; }
    TFileData& operator[](int i) { return arrFileData[static_cast<size_t>(i)]; }
    const TFileData& operator[](int i) const { return arrFileData[static_cast<size_t>(i)]; }

    std::deque<TFileData> arrFileData;
    int gintFileIndex = 0;  // records appended since the last clear

private:
    std::unordered_set<std::string> m_byName;
    std::unordered_map<std::string, int> m_byDir;  // first record per path
};

}  // namespace vistrak
