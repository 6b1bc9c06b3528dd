#pragma once
// Watches the mount table (POLLPRI on /proc/self/mounts, which needs no udev
// daemon) and, when a udev daemon runs, the block devices through a udev monitor.
// Each change is compared with the previous look and reported as drive or media
// events on the thread that made the monitor.
#include "DriveEvents.h"
#include "DriveProbe.h"

#include <chrono>
#include <map>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace vistrak {

class TDriveMonitor : public TDriveEventSource {
    Q_OBJECT
public:
    explicit TDriveMonitor(QObject* parent = nullptr, std::string mountsPath = "/proc/self/mounts",
                           std::string sysRoot = "/sys");
    ~TDriveMonitor() override;

    bool IsWatchingMounts() const { return m_mountsFd >= 0; }
    bool IsWatchingUdev() const { return m_monitor != nullptr; }

    // Looks at the system again and reports what changed since the last look.
    void Refresh();

private:
    TDriveSnapshot TakeSnapshot() const;
    void OnMountsChanged();
    void OnUdevEvent();

    TLinuxDriveSystem m_system;
    std::string m_mountsPath;
    TDriveSnapshot m_last;
    // When each present disk was first seen: a volume whose disk appeared only just
    // before it (a reader plugged in with its card) counts as a new drive.
    std::map<std::string, std::chrono::steady_clock::time_point> m_diskSeen;
    int m_mountsFd = -1;
    QSocketNotifier* m_mountsNotifier = nullptr;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_udevNotifier = nullptr;
};

}  // namespace vistrak
