/*
 * Turns two looks at the mounted volumes into a list of events, removals first, by matching roots
 * and then asking whether the disk is there in the other look.
 */
#include "DriveEvents.h"

#include <algorithm>

namespace vistrak {

namespace {

bool HasDisk(const TDriveSnapshot& s, const std::string& disk)
{
    // An empty disk name matches nothing, so a volume without a block disk is reported as a drive,
    // not as media.
    return !disk.empty() && std::find(s.disks.begin(), s.disks.end(), disk) != s.disks.end();
}

bool HasRoot(const TDriveSnapshot& s, const std::string& root)
{
    return std::any_of(s.volumes.begin(), s.volumes.end(), [&](const auto& v) { return v.first == root; });
}

}  // namespace

std::vector<TDriveEvent> DiffDriveSnapshots(const TDriveSnapshot& before, const TDriveSnapshot& after)
{
    std::vector<TDriveEvent> events;
    for (const auto& [root, disk] : before.volumes)
        if (!HasRoot(after, root))
            events.push_back(
                {HasDisk(after, disk) ? TDriveEventKind::MediaRemoved : TDriveEventKind::DriveRemoved, root});
    for (const auto& [root, disk] : after.volumes)
        if (!HasRoot(before, root))
            events.push_back(
                {HasDisk(before, disk) ? TDriveEventKind::MediaInserted : TDriveEventKind::DriveAdded, root});
    return events;
}

}  // namespace vistrak
