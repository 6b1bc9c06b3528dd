#include "FolderScan.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace vistrak {
namespace {

using test::TTree;

class FolderScanTest : public ::testing::Test {
protected:
    FolderScanTest() : scanner(cat, texts, QLocale(QLocale::English, QLocale::UnitedStates))
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
    }
    // Paths of the records relative to the tree, in catalogue order.
    std::vector<std::string> Dirs() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < cat.Count(); ++i) out.push_back(cat[i].Dir.substr(tree.Root().size()));
        return out;
    }
    const TFileData* Find(const std::string& rel) const
    {
        const int i = cat.FindFileDataIndex(tree.Root() + rel);
        return i < 0 ? nullptr : &cat[i];
    }

    TTree tree;
    TCatalogue cat;
    TTextTables texts;
    TFolderScanner scanner;
};

using Rows = std::vector<std::string>;

TEST_F(FolderScanTest, MasksInOrderDepthFirstFirstNameWins)
{
    tree.Touch("FILE190522-123456.MOV");
    tree.Touch("a/FILE190522-123456.AVI");   // same display name as the MOV: AVI mask comes first
    tree.Touch("a/b/EMER190522-120000.avi");
    tree.Touch("a/EMER190522-120000.AVI");   // same name deeper in the other order: folder first
    tree.Touch("c/Movie_Front/2019_0522_123456_001A.MP4");
    tree.Touch("c/Movie_Rear/2019_0522_123456_002B.MP4");
    tree.Touch("MANU190522-100000.mov");
    scanner.ScanFolderAllMasks(tree.Root());
    EXPECT_EQ(Dirs(), (Rows{"a/EMER190522-120000.AVI", "a/FILE190522-123456.AVI", "MANU190522-100000.mov",
                            "c/Movie_Front/2019_0522_123456_001A.MP4"}));
    EXPECT_EQ(cat.gintFileIndex, 4);
}

TEST_F(FolderScanTest, SingleMaskScanMatchesThatMaskOnly)
{
    tree.Touch("FILE1.AVI");
    tree.Touch("FILE2.mov");
    tree.Touch("x/FILE3.Avi");
    scanner.ScanFolder(tree.Root() + "", "*.avi");
    EXPECT_EQ(Dirs(), (Rows{"FILE1.AVI", "x/FILE3.Avi"}));
    scanner.ScanFolder(tree.Root(), "*.mov");
    EXPECT_EQ(Dirs(), (Rows{"FILE1.AVI", "x/FILE3.Avi", "FILE2.mov"}));
}

TEST_F(FolderScanTest, AcceptedNamesOnly)
{
    for (const char* name : {"movie.avi", "abca.mp4", "abcA.MP4", "FILE.txt", "file190522-123456.avi",
                             "PARK190522-123456.MOV", "x_001B.MP4", "2019_0522_123456_001A.mp4"})
        tree.Touch(std::string("DATA/") + name);
    tree.Touch("RO_x/defA.MP4");
    scanner.ScanFolderAllMasks(tree.Root());
    EXPECT_EQ(Dirs(), (Rows{"DATA/PARK190522-123456.MOV", "DATA/abcA.MP4", "RO_x/defA.MP4"}));
    EXPECT_EQ(Find("DATA/abcA.MP4")->sType, "Normal");
    EXPECT_EQ(Find("RO_x/defA.MP4")->sType, "Emergency");
    EXPECT_EQ(Find("DATA/PARK190522-123456.MOV")->sType, "Parking");
}

TEST_F(FolderScanTest, HiddenFilesAndDotFoldersSkipped)
{
    tree.Touch(".FILE190522-000001.AVI");
    tree.Touch(".hidden/FILE190522-000002.AVI");
    tree.Touch("ok/FILE190522-000003.AVI");
    scanner.ScanFolderAllMasks(tree.Root());
    EXPECT_EQ(Dirs(), (Rows{"ok/FILE190522-000003.AVI"}));
}

TEST_F(FolderScanTest, RecordFields)
{
    const std::time_t t = test::LocalTime(2022, 1, 2, 3, 4, 5);
    tree.Touch("DCIM/FILE190522-123456.AVI", 157286400);
    tree.Touch("DCIM/Movie_Front/2019_0522_123456_001A.MP4", 2048, t);
    tree.Touch("DCIM/Movie_Rear/2019_0522_123457_002B.MP4");
    scanner.ScanFolderAllMasks(tree.Root() + "DCIM");
    const TFileData* avi = Find("DCIM/FILE190522-123456.AVI");
    ASSERT_NE(avi, nullptr);
    EXPECT_EQ(avi->FileName, "FILE190522-123456");
    EXPECT_EQ(avi->sDateTime, "2019-05-22 12:34:56");
    EXPECT_EQ(avi->sFileSize, "153,600 k");
    EXPECT_EQ(avi->sType, "Normal");
    EXPECT_EQ(avi->Duration, "");
    EXPECT_EQ(avi->sRearFile, "");
    EXPECT_FALSE(avi->IsComplete());
    const TFileData* mp4 = Find("DCIM/Movie_Front/2019_0522_123456_001A.MP4");
    ASSERT_NE(mp4, nullptr);
    EXPECT_EQ(mp4->FileName, "2019_0522_123456_001");
    EXPECT_EQ(mp4->sDateTime, "2019-05-22 12:34:56");  // from the name, not the file time
    EXPECT_EQ(mp4->sFileSize, "2 k");
    EXPECT_EQ(mp4->sRearFile, tree.Root() + "DCIM/Movie_Rear/2019_0522_123457_002B.MP4");
    EXPECT_EQ(cat.Count(), 2);  // the rear file is never listed itself
}

TEST_F(FolderScanTest, FolderLinksFollowedLoopsEnd)
{
    tree.Touch("a/FILE190522-000001.AVI");
    tree.Touch("elsewhere/FILE190522-000002.AVI");
    tree.Link(tree.Root() + "elsewhere", "a/link");
    tree.Link("..", "a/up");  // a loop back to the root
    tree.Link(tree.Root() + "missing", "a/dangling");
    scanner.ScanFolderAllMasks(tree.Root() + "a/");
    EXPECT_EQ(Dirs(), (Rows{"a/FILE190522-000001.AVI", "a/link/FILE190522-000002.AVI"}));
}

TEST_F(FolderScanTest, SourceFolderScansItsWholeTree)
{
    tree.Touch("top/FILE190522-000001.AVI");
    tree.Touch("top/sub/FILE190522-000002.MOV");
    tree.Touch("top/sub/FILE190522-000003.AVI");
    scanner.ScanSourceFolder(tree.Root() + "top/");
    EXPECT_EQ(Dirs(), (Rows{"top/FILE190522-000001.AVI", "top/sub/FILE190522-000003.AVI",
                            "top/sub/FILE190522-000002.MOV"}));
}

TEST_F(FolderScanTest, VolumeRootAsFolderScansOnlyItsSubfolders)
{
    tree.Touch("FILE190522-000001.AVI");  // in the root itself: not listed
    tree.Touch("b/FILE190522-000002.MOV");
    tree.Touch("a/FILE190522-000003.MOV");
    tree.Touch("a/x/FILE190522-000004.AVI");
    tree.Touch(".h/FILE190522-000005.AVI");
    scanner.ScanSourceFolder(tree.Root(), true);
    EXPECT_EQ(Dirs(), (Rows{"a/x/FILE190522-000004.AVI", "a/FILE190522-000003.MOV", "b/FILE190522-000002.MOV"}));
}

TEST_F(FolderScanTest, MissingOrEmptySourceGivesNothing)
{
    scanner.ScanSourceFolder(tree.Root() + "nope/");
    scanner.ScanFolderAllMasks(tree.Root() + "nope/");
    scanner.ScanFolderAllMasks("");
    scanner.ScanSourceFolder("");
    EXPECT_EQ(cat.Count(), 0);
}

TEST_F(FolderScanTest, UnreadableFolderSkippedSilently)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    tree.Touch("locked/FILE190522-000001.AVI");
    tree.Touch("open/FILE190522-000002.AVI");
    ::chmod((tree.Root() + "locked").c_str(), 0);
    scanner.ScanFolderAllMasks(tree.Root());
    ::chmod((tree.Root() + "locked").c_str(), 0755);
    EXPECT_EQ(Dirs(), (Rows{"open/FILE190522-000002.AVI"}));
}

TEST_F(FolderScanTest, SingleFileSource)
{
    const std::time_t t = test::LocalTime(2020, 6, 7, 8, 9, 10);
    const std::string path = tree.Touch("Movie_Front/PARK190522-123456A.MP4", 4096, t);
    const auto r = scanner.ScanSingleFile(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(cat.Count(), 1);
    EXPECT_EQ(cat[0].FileName, "PARK190522-123456A");
    EXPECT_EQ(cat[0].sDateTime, "2020-06-07 08:09:10");
    EXPECT_EQ(cat[0].sFileSize, "4 k");
    EXPECT_EQ(cat[0].sType, "Parking");
    EXPECT_EQ(cat[0].Dir, path);
    EXPECT_EQ(cat[0].sRearFile, "");
}

TEST_F(FolderScanTest, SingleFileThatCannotBeReadAddsNothing)
{
    const auto r = scanner.ScanSingleFile(tree.Root() + "gone.AVI");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, "No such file or directory");
    EXPECT_EQ(cat.Count(), 0);
    EXPECT_EQ(FileSizeOf(tree.Root() + "gone.AVI"), -1);
    EXPECT_EQ(FileSizeOf(tree.Touch("f.AVI", 12345)), 12345);
}

TEST(VolumeRoot, RootOfTheSystemIsOneATempFolderIsNot)
{
    TTree tree;
    EXPECT_TRUE(IsVolumeRoot("/"));
    EXPECT_FALSE(IsVolumeRoot(tree.Root()));
    EXPECT_FALSE(IsVolumeRoot(tree.Root() + "missing"));
}

} // namespace
} // namespace vistrak
