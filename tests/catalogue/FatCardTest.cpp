// A real FAT card image, mounted through FUSE during the test: the monitor sees it
// arrive and leave, and the scanner finds its recordings. Skipped where /dev/fuse,
// fusefat or mkfs.vfat is missing or the mount is not allowed.
#include "DriveMonitor.h"
#include "FileData.h"
#include "FolderScan.h"
#include "TextTables.h"
#include "ToolRun.h"
#include "TreeFixture.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <fstream>
#include <gtest/gtest.h>

namespace vistrak {
namespace {

bool RunsWell(const QString& program, const QStringList& args) { return test::RunTool(program, args, 20000).code == 0; }

// Waits until the spy has seen `root` (other mounts of the machine may come and go meanwhile).
bool SawRoot(QSignalSpy& spy, const QString& root)
{
    for (int round = 0; round < 20; ++round) {
        for (const QList<QVariant>& args : spy)
            if (args.at(0).toString() == root) return true;
        spy.wait(500);
    }
    return false;
}

class FatCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fusefat = QStandardPaths::findExecutable("fusefat");
        fusermount = QStandardPaths::findExecutable("fusermount");
        QString mkfs = QStandardPaths::findExecutable("mkfs.vfat");
        if (mkfs.isEmpty()) mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin"});
        if (!QFileInfo::exists("/dev/fuse") || fusefat.isEmpty() || fusermount.isEmpty() || mkfs.isEmpty())
            GTEST_SKIP() << "needs /dev/fuse, fusefat, fusermount and mkfs.vfat";
        image = QString::fromStdString(tree.Root() + "card.img");
        mountPoint = QString::fromStdString(tree.Root() + "card");
        tree.MakeDir("card");
        ASSERT_TRUE(RunsWell(mkfs, {"-C", image, "8192"}));
    }
    void TearDown() override
    {
        if (mounted) RunsWell(fusermount, {"-u", mountPoint});
    }
    bool Mount()
    {
        mounted = RunsWell(fusefat, {"-o", "rw+", image, mountPoint});
        return mounted;
    }

    test::TTree tree;
    QString fusefat, fusermount, image, mountPoint;
    bool mounted = false;
};

TEST_F(FatCardTest, MountedCardIsSeenAndScanned)
{
    TDriveMonitor monitor;
    ASSERT_TRUE(monitor.IsWatchingMounts());
    QSignalSpy added(&monitor, &TDriveEventSource::DriveAdded);
    QSignalSpy removed(&monitor, &TDriveEventSource::DriveRemoved);
    if (!Mount()) GTEST_SKIP() << "FUSE mount not allowed here";
    const QString root = mountPoint + "/";
    EXPECT_TRUE(SawRoot(added, root));

    const std::string r = root.toStdString();
    for (const char* rel :
         {"FILE190522-000000.AVI", "DCIM/FILE190522-123456.AVI", "DCIM/EMER190522-130000.MOV",
          "DCIM/Movie_Front/2019_0522_123456_001A.MP4", "DCIM/Movie_Rear/2019_0522_123456_002B.MP4"}) {
        const std::string path = r + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path).put('x');
    }
    EXPECT_TRUE(IsVolumeRoot(r));

    TTextTables texts;
    texts.LoadTextTables();
    texts.gstrDefaultLang = "ENG";
    TCatalogue folderCat, driveCat;
    TFolderScanner(folderCat, texts).ScanSourceFolder(r);  // a volume root as folder: subfolders only
    ASSERT_EQ(folderCat.Count(), 3);
    EXPECT_EQ(folderCat[0].Dir, r + "DCIM/FILE190522-123456.AVI");
    EXPECT_EQ(folderCat[1].Dir, r + "DCIM/EMER190522-130000.MOV");
    EXPECT_EQ(folderCat[2].Dir, r + "DCIM/Movie_Front/2019_0522_123456_001A.MP4");
    EXPECT_EQ(folderCat[2].sRearFile, r + "DCIM/Movie_Rear/2019_0522_123456_002B.MP4");
    TFolderScanner(driveCat, texts).ScanFolderAllMasks(r);  // as a drive: the root's own files too
    ASSERT_EQ(driveCat.Count(), 4);
    EXPECT_EQ(driveCat[0].Dir, r + "FILE190522-000000.AVI");

    ASSERT_TRUE(RunsWell(fusermount, {"-u", mountPoint}));
    mounted = false;
    EXPECT_TRUE(SawRoot(removed, root));
}

}  // namespace
}  // namespace vistrak
