/*
 * Answers questions about mounted volumes from two text-like sources, the mount table and the
 * sysfs tree. A mount's source leads through SysPathOf to the device's resolved sysfs folder,
 * whose path tells both the bus and the whole disk. Nothing is cached: each query reads the system
 * again, so answers follow changes but two calls may differ.
 */
#include "DriveProbe.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vistrak {

namespace {

// Undoes the octal escapes of the mount table (\040 blank, \011 tab, \012, \134).
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash, and all must be octal digits; otherwise it
        // is kept as it is. "MY\040CARD" becomes "MY CARD", and a decoded backslash is not
        // examined again.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPathOr(const std::string& path)
{
    char buf[PATH_MAX];
    // A path that cannot be resolved is returned unchanged, so callers need their own check that
    // it exists.
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string MountRoot(const std::string& mountPoint)
{
    // "/media/card" becomes "/media/card/", while "/" stays as it is; roots compare equal only in
    // this form.
    return (!mountPoint.empty() && mountPoint.back() == '/') ? mountPoint : mountPoint + "/";
}

std::vector<TMountEntry> ParseMountTable(const std::string& text)
{
    std::vector<TMountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, point, type;
        // Lines with fewer than three fields are skipped. Fields are split before unescaping,
        // since a blank inside a name would otherwise cut it in two.
        if (!(fields >> source >> point >> type)) continue;
        entries.push_back({Unescape(source), Unescape(point), type});
    }
    return entries;
}

int BusTypeFromSysPath(const std::string& sysPath)
{
    // The order of the tests matters, because USB and SATA disks are driven through the SCSI layer
    // and their paths hold "/host" and "/target" too. A path with "/usb1/" and "/host6/" must give
    // kBusUsb, so the SCSI test comes last.
    auto has = [&](const char* part) { return sysPath.find(part) != std::string::npos; };
    if (has("/usb")) return kBusUsb;
    if (has("/virtual/")) return kBusVirtual;
    if (has("/nvme")) return kBusNvme;
    if (has("/mmc")) return kBusSd;
    if (has("/ata")) return kBusSata;
    if (has("/target") || has("/host")) return kBusScsi;
    return kBusUnknown;
}

bool IsStorageMount(const TMountEntry& m)
{
    // Comparing rfind at position 0 is a prefix test. Past it, only FUSE types count, less three
    // that serve the desktop or containers rather than a volume.
    if (m.source.rfind("/dev/", 0) == 0) return true;
    return m.fsType == "fuseblk" || (m.fsType.rfind("fuse.", 0) == 0 && m.fsType != "fuse.gvfsd-fuse" &&
                                     m.fsType != "fuse.portal" && m.fsType != "fuse.lxcfs");
}

bool IsVolumeReadyAt(const std::string& root)
{
    struct statvfs sv {};
    return !root.empty() && ::statvfs(root.c_str(), &sv) == 0;
}

TLinuxDriveSystem::TLinuxDriveSystem(std::string mountsPath, std::string sysRoot)
    : m_mountsPath(std::move(mountsPath)), m_sysRoot(std::move(sysRoot))
{
}

std::vector<TMountEntry> TLinuxDriveSystem::ReadMounts() const
{
    std::ifstream in(m_mountsPath);
    std::stringstream text;
    // A table that cannot be opened leaves the text empty, and the result is an empty list.
    text << in.rdbuf();
    return ParseMountTable(text.str());
}

std::string TLinuxDriveSystem::SysPathOf(const std::string& devicePath) const
{
    if (devicePath.rfind("/dev/", 0) != 0) return {};
    // Links such as those under /dev/disk are followed first, because sysfs knows a device only by
    // its kernel name. The class/block entry is itself a link, and its target is the long path
    // that names the bus.
    const std::string name = BaseName(RealPathOr(devicePath));
    const std::string link = m_sysRoot + "/class/block/" + name;
    return Exists(link) ? RealPathOr(link) : std::string();
}

int TLinuxDriveSystem::BusTypeOfDevice(const std::string& devicePath) const
{
    const std::string sysPath = SysPathOf(devicePath);
    return sysPath.empty() ? kBusUnknown : BusTypeFromSysPath(sysPath);
}

std::string TLinuxDriveSystem::DiskOfDevice(const std::string& devicePath) const
{
    // For /dev/sdb1 the path ends in "/sdb/sdb1"; cutting the last part leaves the disk, sdb. A
    // whole disk has no "partition" file and gives its own name.
    const std::string sysPath = SysPathOf(devicePath);
    if (sysPath.empty()) return {};
    // A partition's sysfs folder sits inside its disk's folder and holds a "partition" file.
    if (Exists(sysPath + "/partition")) return BaseName(sysPath.substr(0, sysPath.rfind('/')));
    return BaseName(sysPath);
}

std::vector<std::string> TLinuxDriveSystem::ListDisks() const
{
    std::vector<std::string> names;
    // Without a readable block folder the list stays empty.
    if (DIR* dir = ::opendir((m_sysRoot + "/block").c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

std::vector<std::string> TLinuxDriveSystem::ListCardDrives()
{
    std::vector<std::string> roots;
    for (const TMountEntry& m : ReadMounts()) {
        // Sources outside /dev have no block device to ask for a bus.
        if (m.source.rfind("/dev/", 0) != 0) continue;
        const int bus = BusTypeOfDevice(m.source);
        if (bus == kBusScsi || bus == kBusUsb) roots.push_back(MountRoot(m.mountPoint));
    }
    return roots;
}

int TLinuxDriveSystem::StorageBusType(const std::string& root)
{
    // Each match overwrites the one before, even with kBusUnknown, so a file system without a
    // device mounted on top hides the disk beneath. Both sides pass through MountRoot, so the root
    // may come without its slash.
    int bus = kBusUnknown;
    // The last mount on a mount point is the one in effect.
    for (const TMountEntry& m : ReadMounts())
        if (MountRoot(m.mountPoint) == MountRoot(root)) bus = BusTypeOfDevice(m.source);
    return bus;
}

bool TLinuxDriveSystem::IsVolumeReady(const std::string& root) { return IsVolumeReadyAt(root); }

}  // namespace vistrak
