/*
 * Watches two sources, the mount table and udev, and treats a signal from either merely as a
 * prompt to look again. Refresh takes a new snapshot, compares it with m_last and emits the
 * differences, so a change announced by both sources is reported once. The notifiers deliver
 * through the event loop of the thread that made the monitor.
 */
#include "DriveMonitor.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {

namespace {
bool UdevDaemonRuns()
{
    struct stat st {};
    return ::stat("/run/udev/control", &st) == 0;
}
}  // namespace

// m_system is declared before m_mountsPath and so copies the path before it is moved away;
// swapping the two members would hand it an emptied string.
TDriveMonitor::TDriveMonitor(QObject* parent, std::string mountsPath, std::string sysRoot)
    : TDriveEventSource(parent), m_system(mountsPath, std::move(sysRoot)), m_mountsPath(std::move(mountsPath))
{
    m_last = TakeSnapshot();
    // Disks present at the start are dated back an hour, well past the settling time in Refresh,
    // so a card put into one of them counts as inserted media.
    const auto longAgo = std::chrono::steady_clock::now() - std::chrono::hours(1);
    for (const std::string& disk : m_last.disks) m_diskSeen[disk] = longAgo;

    m_mountsFd = ::open(m_mountsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountsFd >= 0) {
        // The kernel flags the mount table with POLLPRI when it changes.
        m_mountsNotifier = new QSocketNotifier(m_mountsFd, QSocketNotifier::Exception, this);
        connect(m_mountsNotifier, &QSocketNotifier::activated, this, &TDriveMonitor::OnMountsChanged);
    }

    if (UdevDaemonRuns() && (m_udev = udev_new())) {
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        // The filter goes in before receiving starts, so that other subsystems' events do not get
        // through. If a step fails the monitor is dropped, and the mount table alone drives the
        // updates.
        if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) >= 0 &&
            udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_udevNotifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
            connect(m_udevNotifier, &QSocketNotifier::activated, this, &TDriveMonitor::OnUdevEvent);
        } else if (m_monitor) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
}

TDriveMonitor::~TDriveMonitor()
{
    // The notifiers go first, as they still watch the descriptors closed below.
    delete m_mountsNotifier;
    delete m_udevNotifier;
    if (m_mountsFd >= 0) ::close(m_mountsFd);
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

TDriveSnapshot TDriveMonitor::TakeSnapshot() const
{
    TDriveSnapshot s;
    for (const TMountEntry& m : m_system.ReadMounts()) {
        if (!IsStorageMount(m)) continue;
        const std::string root = MountRoot(m.mountPoint);
        bool seen = false;
        // A root mounted more than once counts as one volume.
        for (const auto& v : s.volumes) seen = seen || v.first == root;
        if (!seen) s.volumes.emplace_back(root, m_system.DiskOfDevice(m.source));
    }
    s.disks = m_system.ListDisks();
    return s;
}

void TDriveMonitor::Refresh()
{
    using namespace std::chrono;
    constexpr auto kSettle = seconds(2);
    const auto t = steady_clock::now();
    TDriveSnapshot now = TakeSnapshot();

    // The earlier look is given only the disks known for at least two seconds. A reader whose card
    // is mounted 0.8 s after its disk was first seen yields DriveAdded; a card mounted ten seconds
    // after it yields MediaInserted.
    TDriveSnapshot before = m_last;
    before.disks.clear();
    for (const auto& [disk, seen] : m_diskSeen)
        if (t - seen >= kSettle) before.disks.push_back(disk);
    // Rebuilt from the present disks: known ones keep their first time, and one that was unplugged
    // is forgotten, so it starts anew when it returns.
    std::map<std::string, steady_clock::time_point> seenNow;
    for (const std::string& disk : now.disks) {
        auto it = m_diskSeen.find(disk);
        seenNow[disk] = it == m_diskSeen.end() ? t : it->second;
    }
    m_diskSeen = std::move(seenNow);

    const std::vector<TDriveEvent> events = DiffDriveSnapshots(before, now);
    // Stored before the signals go out, so a slot that calls Refresh itself does not get the same
    // events again.
    m_last = std::move(now);
    for (const TDriveEvent& e : events) {
        const QString root = QString::fromStdString(e.root);
        switch (e.kind) {
        case TDriveEventKind::DriveAdded: emit DriveAdded(root); break;
        case TDriveEventKind::DriveRemoved: emit DriveRemoved(root); break;
        case TDriveEventKind::MediaInserted: emit MediaInserted(root); break;
        case TDriveEventKind::MediaRemoved: emit MediaRemoved(root); break;
        }
    }
}

void TDriveMonitor::OnMountsChanged()
{
    // Reading the table again clears the kernel's change flag.
    char buf[4096];
    ::lseek(m_mountsFd, 0, SEEK_SET);
    while (::read(m_mountsFd, buf, sizeof buf) > 0) {
    }
    Refresh();
}

void TDriveMonitor::OnUdevEvent()
{
    // The device is not looked at, but its message must be taken off the socket, or the notifier
    // would keep firing.
    if (udev_device* dev = udev_monitor_receive_device(m_monitor)) udev_device_unref(dev);
    Refresh();
}

}  // namespace vistrak
