#pragma once
// Mounted volumes and the bus their block device sits on: the card-reader
// candidates of the media dialog. A "drive root" is a mount point with a
// trailing "/".
#include <string>
#include <vector>

namespace vistrak {

// Storage bus types (the values a storage property query reports on Windows).
enum TBusType : int {
    kBusUnknown = 0,
    kBusScsi = 1,
    kBusAtapi = 2,
    kBusAta = 3,
    kBusSd = 12,
    kBusSata = 11,
    kBusVirtual = 14,
    kBusNvme = 17,
    kBusUsb = 7,
};

struct TMountEntry {
    std::string source;      // device or file system source, e.g. /dev/sdb1
    std::string mountPoint;  // unescaped
    std::string fsType;
};

// Parses a mount table in the /proc/self/mounts format (octal escapes undone).
std::vector<TMountEntry> ParseMountTable(const std::string& text);

// Bus type of a block device from its resolved sysfs path
// (e.g. /sys/devices/pci0000:00/.../usb1/.../block/sdb/sdb1).
int BusTypeFromSysPath(const std::string& sysPath);

// True when a mount is a storage volume a user could pick: backed by a block device
// under /dev, or a FUSE file system over a device or image (fuseblk, fuse.*).
bool IsStorageMount(const TMountEntry& m);

// Queries on the running system's volumes. An interface so that tests can provide
// volumes, buses and readiness of their own.
class IDriveSystem {
public:
    virtual ~IDriveSystem() = default;
    // Roots of the mounted volumes whose bus is SCSI or USB, in mount-table order.
    virtual std::vector<std::string> ListCardDrives() = 0;
    // Bus type of the volume mounted at root; 0 when unknown.
    virtual int StorageBusType(const std::string& root) = 0;
    // True when the volume answers (statvfs succeeds).
    virtual bool IsVolumeReady(const std::string& root) = 0;
};

// The real system: a mount table file and a sysfs tree (paths replaceable for tests).
class TLinuxDriveSystem : public IDriveSystem {
public:
    explicit TLinuxDriveSystem(std::string mountsPath = "/proc/self/mounts", std::string sysRoot = "/sys");
    std::vector<std::string> ListCardDrives() override;
    int StorageBusType(const std::string& root) override;
    bool IsVolumeReady(const std::string& root) override;

    std::vector<TMountEntry> ReadMounts() const;
    // Bus type of a block device given by its /dev path (partition or disk).
    int BusTypeOfDevice(const std::string& devicePath) const;
    // Name of the whole disk a device belongs to (sdb for /dev/sdb1); empty when unknown.
    std::string DiskOfDevice(const std::string& devicePath) const;
    // Names of the block devices present (/sys/block).
    std::vector<std::string> ListDisks() const;

private:
    std::string SysPathOf(const std::string& devicePath) const;
    std::string m_mountsPath;
    std::string m_sysRoot;
};

// Statvfs on the root.
bool IsVolumeReadyAt(const std::string& root);

std::string MountRoot(const std::string& mountPoint);

}  // namespace vistrak
