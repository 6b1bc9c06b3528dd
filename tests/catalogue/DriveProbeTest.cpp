/*
 * Checks how card drives are found among the mounted volumes and how changes to them become
 * events. Mount table text and sysfs paths are first parsed on their own; then FakeSystem lays out
 * a small sysfs tree and mount table, which the drive system and the monitor read in place of the
 * real ones. The comparison of two snapshots is tested with plain values, and the monitor with
 * signals. In the monitor test each step builds on the one before: the fake is changed, its table
 * written, and only then is Refresh called.
 */
#include "DriveEvents.h"
#include "DriveMonitor.h"
#include "DriveProbe.h"
#include "TreeFixture.h"

#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>

namespace vistrak {
namespace {

TEST(MountTable, ParsesAndUnescapes)
{
    // The table writes special characters as octal codes: \040 is a space and \134 a backslash.
    // The empty line and the one with a single word are dropped, which leaves three entries.
    const auto m = ParseMountTable("/dev/sdb1 /media/my\\040card vfat rw 0 0\n"
                                   "tmpfs /tmp tmpfs rw 0 0\n\nbroken\n"
                                   "fusefat /a\\134b fuse.fusefat rw 0 0\n");
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].source, "/dev/sdb1");
    EXPECT_EQ(m[0].mountPoint, "/media/my card");
    EXPECT_EQ(m[0].fsType, "vfat");
    EXPECT_EQ(m[2].mountPoint, "/a\\b");
    // The file system type decides here: vfat and fuse.fusefat count as storage, the latter even
    // though its source is no device path, while tmpfs does not.
    EXPECT_TRUE(IsStorageMount(m[0]));
    EXPECT_FALSE(IsStorageMount(m[1]));
    EXPECT_TRUE(IsStorageMount(m[2]));
}

TEST(BusType, FromSysfsPath)
{
    // Several paths match more than one bus. The USB and SATA disks also have host and target
    // parts as a SCSI disk does, so the more specific bus must win. The virtio disk without such
    // parts stays unknown.
    const struct {
        const char* path;
        int bus;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", kBusUsb},
        {"/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1", kBusSata},
        {"/sys/devices/pci0000:00/0000:00:05.0/virtio1/host2/target2:0:0/2:0:0:1/block/sdc/sdc1", kBusScsi},
        {"/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p1", kBusNvme},
        {"/sys/devices/pci0000:00/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0/mmcblk0p1", kBusSd},
        {"/sys/devices/virtual/block/loop0", kBusVirtual},
        {"/sys/devices/pci0000:00/0000:00:04.0/virtio0/block/vda", kBusUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(BusTypeFromSysPath(c.path), c.bus) << c.path;
}

// A sysfs tree and mount table of our own.
class FakeSystem {
public:
    // One disk for each of four buses, plus two mounts without a disk, so that the tests can see
    // which are taken as card drives.
    FakeSystem()
    {
        AddDisk("sda", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block");
        AddDisk("sdb", "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block");
        AddDisk("sdc", "pci0000:00/0000:00:05.0/virtio1/host2/target2:0:0/2:0:0:1/block");
        AddDisk("mmcblk0", "pci0000:00/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa/block", "p1");
        mounts = {"/dev/sda1 / ext4 rw 0 0",         "/dev/sdb1 /media/usb\\040card vfat rw 0 0",
                  "/dev/sdc1 /mnt/scsi ext4 rw 0 0", "/dev/mmcblk0p1 /media/sd vfat rw 0 0",
                  "tmpfs /tmp tmpfs rw 0 0",         "fusefat /tmp/img fuse.fusefat rw 0 0"};
        WriteMounts();
    }
    // The partition suffix is "1" for names that end in a letter and "p1" for names that end in a
    // digit, as in mmcblk0p1. A disk can be added once; making its links again would throw.
    void AddDisk(const std::string& disk, const std::string& parent, const std::string& partSuffix = "1")
    {
        const std::string diskDir = "sys/devices/" + parent + "/" + disk;
        const std::string part = disk + partSuffix;
        tree.Touch(diskDir + "/" + part + "/partition");
        tree.MakeDir("sys/class/block");
        tree.MakeDir("sys/block");
        // As in the real tree, class/block links both disks and partitions, while block links
        // whole disks only. The link leads to the device path, from which the bus can be read.
        std::filesystem::create_directory_symlink(tree.Root() + diskDir, tree.Root() + "sys/class/block/" + disk);
        std::filesystem::create_directory_symlink(tree.Root() + diskDir + "/" + part,
                                                  tree.Root() + "sys/class/block/" + part);
        std::filesystem::create_directory_symlink(tree.Root() + diskDir, tree.Root() + "sys/block/" + disk);
    }
    // Only the link in sys/block goes; the device folder and the class links stay. That is enough
    // for the disk to count as gone.
    void RemoveDisk(const std::string& disk) { std::filesystem::remove(tree.Root() + "sys/block/" + disk); }
    // Replaces the whole file. A change to mounts has no effect on the readers until this is
    // called.
    void WriteMounts()
    {
        std::ofstream out(MountsPath());
        for (const std::string& line : mounts) out << line << "\n";
    }
    std::string MountsPath() const { return tree.Root() + "mounts"; }
    std::string SysRoot() const { return tree.Root() + "sys"; }

    test::TTree tree;
    std::vector<std::string> mounts;
};

TEST(LinuxDriveSystem, CardDrivesAreUsbAndScsiVolumes)
{
    FakeSystem fake;
    TLinuxDriveSystem system(fake.MountsPath(), fake.SysRoot());
    // The SD slot, the SATA disk and the FUSE image are left out although they hold storage. The
    // paths come back with the space restored and a slash at the end.
    EXPECT_EQ(system.ListCardDrives(), (std::vector<std::string>{"/media/usb card/", "/mnt/scsi/"}));
    // A mount point is found with or without its final slash. The image has no disk behind it, so
    // its bus is unknown.
    EXPECT_EQ(system.StorageBusType("/media/sd/"), kBusSd);
    EXPECT_EQ(system.StorageBusType("/media/sd"), kBusSd);
    EXPECT_EQ(system.StorageBusType("/"), kBusSata);
    EXPECT_EQ(system.StorageBusType("/tmp/img/"), kBusUnknown);
    // A partition leads to its disk and a disk to itself; a source that is no device gives an
    // empty name.
    EXPECT_EQ(system.DiskOfDevice("/dev/sdb1"), "sdb");
    EXPECT_EQ(system.DiskOfDevice("/dev/sdb"), "sdb");
    EXPECT_EQ(system.DiskOfDevice("/dev/mmcblk0p1"), "mmcblk0");
    EXPECT_EQ(system.DiskOfDevice("fusefat"), "");
}

TEST(LinuxDriveSystem, VolumeReadyWhenItAnswers)
{
    test::TTree tree;
    // No paths are given here, so this one works on the real system and a real temporary folder.
    TLinuxDriveSystem system;
    EXPECT_TRUE(system.IsVolumeReady(tree.Root()));
    EXPECT_FALSE(system.IsVolumeReady(tree.Root() + "missing/"));
    EXPECT_FALSE(system.IsVolumeReady(""));
}

TEST(DriveEvents, DiffOfTwoLooks)
{
    using K = TDriveEventKind;
    // A snapshot holds the mounts with their disks, then the disks present. The second list is
    // what tells a card from a drive: /a/ vanishes together with sdb, while /d/ appears on sdd,
    // which was already there. /b/ is in both and gives no event.
    const TDriveSnapshot before{{{"/a/", "sdb"}, {"/b/", "sdc"}, {"/f/", ""}}, {"sdb", "sdc", "sdd"}};
    const TDriveSnapshot after{{{"/b/", "sdc"}, {"/d/", "sdd"}, {"/e/", "sde"}, {"/g/", ""}}, {"sdc", "sdd", "sde"}};
    EXPECT_EQ(DiffDriveSnapshots(before, after),
              (std::vector<TDriveEvent>{{K::DriveRemoved, "/a/"},   // its disk is gone
                                        {K::DriveRemoved, "/f/"},   // no disk (image mount)
                                        {K::MediaInserted, "/d/"},  // its disk was there before
                                        {K::DriveAdded, "/e/"},     // a new disk
                                        {K::DriveAdded, "/g/"}}));
    // Now sdb is still present after /a/ has gone, so the same loss counts as media removed. /f/
    // has no disk to look for and remains a removed drive.
    const TDriveSnapshot ejected{{{"/b/", "sdc"}}, {"sdb", "sdc", "sdd"}};
    EXPECT_EQ(DiffDriveSnapshots(before, ejected),
              (std::vector<TDriveEvent>{{K::MediaRemoved, "/a/"}, {K::DriveRemoved, "/f/"}}));
    EXPECT_TRUE(DiffDriveSnapshots(before, before).empty());
}

TEST(DriveMonitor, ReportsChangesOfTheMountTable)
{
    // The fake is complete before the monitor is made, so the first Refresh has nothing to report.
    FakeSystem fake;
    TDriveMonitor monitor(nullptr, fake.MountsPath(), fake.SysRoot());
    EXPECT_TRUE(monitor.IsWatchingMounts());
    QSignalSpy added(&monitor, &TDriveEventSource::DriveAdded), removed(&monitor, &TDriveEventSource::DriveRemoved),
        inserted(&monitor, &TDriveEventSource::MediaInserted), ejected(&monitor, &TDriveEventSource::MediaRemoved);
    // Takes the signal out of the spy, so that the count at the end shows whether a step sent more
    // than it should. With no signal it gives an empty string, which fails the comparison instead
    // of reading past the end.
    auto first = [](QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.takeFirst().at(0).toString(); };

    monitor.Refresh();  // nothing changed
    EXPECT_EQ(added.count() + removed.count() + inserted.count() + ejected.count(), 0);

    // Entry 1 is the USB card. Its disk sdb stays in the tree, so this is a card taken out and not
    // a drive.
    fake.mounts.erase(fake.mounts.begin() + 1);  // card taken out of the USB reader
    fake.WriteMounts();
    monitor.Refresh();
    EXPECT_EQ(first(ejected), "/media/usb card/");

    fake.mounts.push_back("/dev/sdb1 /media/usb\\040card vfat rw 0 0");  // and put back
    fake.WriteMounts();
    monitor.Refresh();
    EXPECT_EQ(first(inserted), "/media/usb card/");

    // The disk must be in the tree before Refresh, as a new disk is what makes this a drive added
    // and not media inserted.
    fake.AddDisk("sdd", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0/block");
    fake.mounts.push_back("/dev/sdd1 /media/reader vfat rw 0 0");  // a reader plugged in with its card
    fake.WriteMounts();
    monitor.Refresh();
    EXPECT_EQ(first(added), "/media/reader/");

    fake.RemoveDisk("sdd");
    // The reader's line was added last, so it is the one removed; with the disk gone as well, the
    // event is a removed drive.
    fake.mounts.pop_back();  // and pulled out
    fake.WriteMounts();
    monitor.Refresh();
    EXPECT_EQ(first(removed), "/media/reader/");
    // Each of the four steps has had one signal taken, so zero here proves that none sent a second
    // one or one of another kind.
    EXPECT_EQ(added.count() + removed.count() + inserted.count() + ejected.count(), 0);
}

}  // namespace
}  // namespace vistrak
