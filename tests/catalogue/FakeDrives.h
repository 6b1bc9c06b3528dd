/*
 * Answers the three drive queries from one public list that is searched afresh on each call, so a
 * test may change a volume between calls and the next query sees it. Where two entries share a
 * root, the first one answers.
 */
#pragma once
// A drive system whose volumes, buses and readiness the test sets.
#include "DriveProbe.h"

#include <map>
#include <string>
#include <vector>

namespace vistrak::test {

class TFakeDrives : public IDriveSystem {
public:
    struct TVolume {
        std::string root;
        int bus;
        bool ready;
    };
    std::vector<TVolume> volumes;

    std::vector<std::string> ListCardDrives() override
    {
        std::vector<std::string> roots;
        for (const TVolume& v : volumes)
            if (v.bus == kBusScsi || v.bus == kBusUsb) roots.push_back(v.root);
        return roots;
    }
    int StorageBusType(const std::string& root) override
    {
        for (const TVolume& v : volumes)
            if (v.root == root) return v.bus;
        // A root not in the list has an unknown bus and, below, is not ready.
        return kBusUnknown;
    }
    bool IsVolumeReady(const std::string& root) override
    {
        for (const TVolume& v : volumes)
            if (v.root == root) return v.ready;
        return false;
    }
};

}  // namespace vistrak::test
