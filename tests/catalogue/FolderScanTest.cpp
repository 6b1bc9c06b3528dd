/*
 * Checks which recordings a folder scan lists, in what order and with what fields, by building
 * small trees of files on disk and scanning them. The fixture's scanner writes into the fixture's
 * catalogue, and the tests compare the record paths, relative to the tree, with the expected rows.
 * Scans add to the catalogue rather than replace it, so order and duplicates also depend on
 * earlier scans in the same test. Sources that cannot be read are checked through the result's ok
 * flag and error text. GoogleTest builds a new fixture for each test, so no rows carry over.
 */
#include "FolderScan.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace vistrak {
namespace {

using test::TTree;

class FolderScanTest : public ::testing::Test {
protected:
    // The fixed US locale makes the size texts predictable on any machine, such as the comma in
    // "153,600 k".
    FolderScanTest() : scanner(cat, texts, QLocale(QLocale::English, QLocale::UnitedStates))
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
    }
    // Paths of the records relative to the tree, in catalogue order.
    std::vector<std::string> Dirs() const
    {
        // Cuts the root off by length alone, so it fits only records found under the fixture's own
        // tree.
        std::vector<std::string> out;
        for (int i = 0; i < cat.Count(); ++i) out.push_back(cat[i].Dir.substr(tree.Root().size()));
        return out;
    }
    const TFileData* Find(const std::string& rel) const
    {
        // A negative index means the path is not in the catalogue and becomes null.
        const int i = cat.FindFileDataIndex(tree.Root() + rel);
        return i < 0 ? nullptr : &cat[i];
    }

    TTree tree;
    TCatalogue cat;
    TTextTables texts;
    // Built from cat and texts, so it must stay declared after both.
    TFolderScanner scanner;
};

using Rows = std::vector<std::string>;

TEST_F(FolderScanTest, MasksInOrderDepthFirstFirstNameWins)
{
    tree.Touch("FILE190522-123456.MOV");
    tree.Touch("a/FILE190522-123456.AVI");  // same display name as the MOV: AVI mask comes first
    tree.Touch("a/b/EMER190522-120000.avi");
    tree.Touch("a/EMER190522-120000.AVI");  // same name deeper in the other order: folder first
    tree.Touch("c/Movie_Front/2019_0522_123456_001A.MP4");
    tree.Touch("c/Movie_Rear/2019_0522_123456_002B.MP4");
    tree.Touch("MANU190522-100000.mov");
    // The AVI pass takes the two files in a, sorted by name, and drops the one in a/b as a
    // duplicate name. The MOV pass drops the root's FILE name, already taken, and adds MANU. The
    // MP4 pass adds the front file, and its rear partner gets no row.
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
    // The mask ignores case, so FILE3.Avi matches "*.avi".
    scanner.ScanFolder(tree.Root() + "", "*.avi");
    EXPECT_EQ(Dirs(), (Rows{"FILE1.AVI", "x/FILE3.Avi"}));
    // The second scan appends: FILE2.mov lands after the rows of the first, although it sorts
    // before x.
    scanner.ScanFolder(tree.Root(), "*.mov");
    EXPECT_EQ(Dirs(), (Rows{"FILE1.AVI", "x/FILE3.Avi", "FILE2.mov"}));
}

TEST_F(FolderScanTest, AcceptedNamesOnly)
{
    // Masks ignore case but the name rules do not: "file190522-123456.avi" fails on its lower-case
    // prefix, and an MP4 must end in exactly "A.MP4", so "abca.mp4", "2019_0522_123456_001A.mp4"
    // and the B file are left out.
    for (const char* name : {"movie.avi", "abca.mp4", "abcA.MP4", "FILE.txt", "file190522-123456.avi",
                             "PARK190522-123456.MOV", "x_001B.MP4", "2019_0522_123456_001A.mp4"})
        tree.Touch(std::string("DATA/") + name);
    tree.Touch("RO_x/defA.MP4");
    scanner.ScanFolderAllMasks(tree.Root());
    EXPECT_EQ(Dirs(), (Rows{"DATA/PARK190522-123456.MOV", "DATA/abcA.MP4", "RO_x/defA.MP4"}));
    EXPECT_EQ(Find("DATA/abcA.MP4")->sType, "Normal");
    // Neither MP4 name carries a type prefix, yet the one under RO_x is Emergency and the one
    // under DATA is Normal.
    EXPECT_EQ(Find("RO_x/defA.MP4")->sType, "Emergency");
    EXPECT_EQ(Find("DATA/PARK190522-123456.MOV")->sType, "Parking");
}

TEST_F(FolderScanTest, HiddenFilesAndDotFoldersSkipped)
{
    tree.Touch(".FILE190522-000001.AVI");
    // The file name itself is acceptable here, so only the dot of its folder keeps it out.
    tree.Touch(".hidden/FILE190522-000002.AVI");
    tree.Touch("ok/FILE190522-000003.AVI");
    scanner.ScanFolderAllMasks(tree.Root());
    EXPECT_EQ(Dirs(), (Rows{"ok/FILE190522-000003.AVI"}));
}

TEST_F(FolderScanTest, RecordFields)
{
    const std::time_t t = test::LocalTime(2022, 1, 2, 3, 4, 5);
    // Sizes are shown in units of 1024 bytes: 157286400 / 1024 = 153600, and 2048 below gives "2
    // k".
    tree.Touch("DCIM/FILE190522-123456.AVI", 157286400);
    tree.Touch("DCIM/Movie_Front/2019_0522_123456_001A.MP4", 2048, t);
    // The rear name is one second later and one number higher than the front name, so pairing must
    // not demand equal names.
    tree.Touch("DCIM/Movie_Rear/2019_0522_123457_002B.MP4");
    scanner.ScanFolderAllMasks(tree.Root() + "DCIM");
    const TFileData* avi = Find("DCIM/FILE190522-123456.AVI");
    ASSERT_NE(avi, nullptr);
    EXPECT_EQ(avi->FileName, "FILE190522-123456");
    EXPECT_EQ(avi->sDateTime, "2019-05-22 12:34:56");
    EXPECT_EQ(avi->sFileSize, "153,600 k");
    EXPECT_EQ(avi->sType, "Normal");
    // The scan leaves the duration empty, and the record does not yet count as complete.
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
    // The recording in elsewhere can be reached through both link and up, but is listed once,
    // under link, where the walk meets it first. The dangling link is passed over without ending
    // the scan.
    scanner.ScanFolderAllMasks(tree.Root() + "a/");
    EXPECT_EQ(Dirs(), (Rows{"a/FILE190522-000001.AVI", "a/link/FILE190522-000002.AVI"}));
}

TEST_F(FolderScanTest, SourceFolderScansItsWholeTree)
{
    tree.Touch("top/FILE190522-000001.AVI");
    tree.Touch("top/sub/FILE190522-000002.MOV");
    tree.Touch("top/sub/FILE190522-000003.AVI");
    scanner.ScanSourceFolder(tree.Root() + "top/");
    // The AVI pass covers the whole tree before the MOV pass starts, so 000003 in sub comes before
    // 000002 in the same folder.
    EXPECT_EQ(Dirs(),
              (Rows{"top/FILE190522-000001.AVI", "top/sub/FILE190522-000003.AVI", "top/sub/FILE190522-000002.MOV"}));
}

TEST_F(FolderScanTest, VolumeRootAsFolderScansOnlyItsSubfolders)
{
    tree.Touch("FILE190522-000001.AVI");  // in the root itself: not listed
    tree.Touch("b/FILE190522-000002.MOV");
    tree.Touch("a/FILE190522-000003.MOV");
    tree.Touch("a/x/FILE190522-000004.AVI");
    tree.Touch(".h/FILE190522-000005.AVI");
    // The temp folder is not a volume root, so the second argument asks for that treatment. The
    // subfolders are taken in name order, a before b, whatever order they were made in.
    scanner.ScanSourceFolder(tree.Root(), true);
    EXPECT_EQ(Dirs(), (Rows{"a/x/FILE190522-000004.AVI", "a/FILE190522-000003.MOV", "b/FILE190522-000002.MOV"}));
}

TEST_F(FolderScanTest, MissingOrEmptySourceGivesNothing)
{
    scanner.ScanSourceFolder(tree.Root() + "nope/");
    scanner.ScanFolderAllMasks(tree.Root() + "nope/");
    // An empty path counts as a missing source, not as the current folder.
    scanner.ScanFolderAllMasks("");
    scanner.ScanSourceFolder("");
    EXPECT_EQ(cat.Count(), 0);
}

TEST_F(FolderScanTest, UnreadableFolderSkippedSilently)
{
    // Root ignores folder permissions, so mode 0 would not stop the scan.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    tree.Touch("locked/FILE190522-000001.AVI");
    tree.Touch("open/FILE190522-000002.AVI");
    ::chmod((tree.Root() + "locked").c_str(), 0);
    // Mode 0 lasts only for the scan and is lifted before the check, so the folder can be opened
    // again afterwards.
    scanner.ScanFolderAllMasks(tree.Root());
    ::chmod((tree.Root() + "locked").c_str(), 0755);
    EXPECT_EQ(Dirs(), (Rows{"open/FILE190522-000002.AVI"}));
}

TEST_F(FolderScanTest, TwentyThousandFoldersDeepUnderALowOpenFileLimit)
{
    // Deeper than the thread's stack would allow a recursive walk, and with
    // recordings far deeper than the number of files the process may open.
    TTree tree(test::FastTempParent());
    // This local tree hides the fixture's, so Dirs() and Find(), which use the fixture's root, do
    // not fit here and the checks compare full paths.
    tree.Touch("FILE190522-000000.AVI");
    tree.Touch("zz/FILE190522-000009.AVI");
    test::TDeepChain chain(
        tree.Root() + "deep", 20000,
        {{1, "FILE190522-000001.AVI"}, {3000, "FILE190522-000002.MOV"}, {20000, "EMER190522-000003.AVI"}});
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again without privileges.
    struct rlimit low = was;
    low.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const TScanResult r = scanner.ScanFolderAllMasks(tree.Root());
    ::setrlimit(RLIMIT_NOFILE, &was);
    // The old limit is back before the first check, so a failed assertion cannot leave later tests
    // with 128 open files.
    EXPECT_TRUE(r.ok) << r.errorText;
    // Depth-first per mask: the AVIs from the root down, then the MOV.
    ASSERT_EQ(cat.Count(), 5);
    EXPECT_EQ(cat[0].Dir, tree.Root() + "FILE190522-000000.AVI");
    EXPECT_EQ(cat[1].Dir, chain.PathOf(1) + "FILE190522-000001.AVI");
    EXPECT_EQ(cat[2].Dir, chain.PathOf(20000) + "EMER190522-000003.AVI");
    // "deep" sorts before "zz", so the walk goes down all 20000 levels and comes back up to the
    // root before it lists this file.
    EXPECT_EQ(cat[3].Dir, tree.Root() + "zz/FILE190522-000009.AVI");
    EXPECT_EQ(cat[4].Dir, chain.PathOf(3000) + "FILE190522-000002.MOV");
}

TEST_F(FolderScanTest, OrderAcrossBranchesLinksAndALinkLoopUnderFewOpenFolders)
{
    // A tree deeper than the walk's bound on open folders, entered first through a
    // link (whose ".." is not the folder it came from), with a link loop: going
    // back up to folders whose descriptors were closed gives the plain
    // depth-first order, each folder once, where the walk first meets it.
    std::string deep = "b";
    // More than twice the bound, so folders near the top must have been closed by the time the
    // walk returns to them.
    for (int i = 0; i < 2 * kWalkOpenFolders + 5; ++i) deep += "/n";
    int k = 0;
    for (const std::string& rel : {std::string("a/x"), deep, deep + "/k", std::string("b/n/n/m"), std::string("c")})
        tree.Touch(rel + "/FILE" + std::to_string(k++) + ".AVI");
    tree.Link(tree.Root() + "b/n/n", "a/ln");  // sorts before a/x and b: the chain is met through it
    tree.Link(tree.Root() + "c", "c/loop");    // back to its own folder
    scanner.ScanFolderAllMasks(tree.Root());
    // Each path is cut to its file name and its number of slashes, which shows the route taken:
    // FILE3 is a/ln/m/FILE3.AVI with 3 slashes through the link, but would have 4 as
    // b/n/n/m/FILE3.AVI.
    std::vector<std::string> got;
    for (const std::string& d : Dirs())
        got.push_back(d.substr(d.rfind('/') + 1) + "@" + std::to_string(std::count(d.begin(), d.end(), '/')));
    // The chain has 2 * kWalkOpenFolders + 5 folders named n, and the link's target already lies
    // two of them down. FILE1 then has one slash in "a/ln", one for each further n and one before
    // its name, so 2 + chain.
    const int chain = 2 * kWalkOpenFolders + 3;  // the n folders below b/n/n
    EXPECT_EQ(got, (std::vector<std::string>{"FILE3.AVI@3", "FILE1.AVI@" + std::to_string(2 + chain),
                                             "FILE2.AVI@" + std::to_string(3 + chain), "FILE0.AVI@2", "FILE4.AVI@1"}));
    EXPECT_EQ(Dirs()[1].substr(0, 7), "a/ln/n/");
}

TEST_F(FolderScanTest, SourceThatCannotBeReadIsReportedWithItsReason)
{
    ::mkfifo((tree.Root() + "pipe").c_str(), 0644);
    // A regular file with a video extension is still no source folder.
    tree.Touch("plain.AVI");
    struct Case {
        std::string path;
        bool volumeRoot;
        const char* reason;
    };
    std::vector<Case> cases = {{tree.Root() + "pipe", false, "Not a directory"},
                               {tree.Root() + "pipe", true, "Not a directory"},
                               {tree.Root() + "plain.AVI", false, "Not a directory"},
                               {tree.Root() + "nope/", false, "No such file or directory"},
                               {"", false, "No such file or directory"}};
    // Root could read the locked folder, so this case is added for other users only.
    if (::geteuid() != 0) {
        tree.Touch("locked/FILE190522-000001.AVI");
        ::chmod((tree.Root() + "locked").c_str(), 0);
        cases.push_back({tree.Root() + "locked/", false, "Permission denied"});
    }
    for (const Case& c : cases) {
        const TScanResult r = scanner.ScanSourceFolder(c.path, c.volumeRoot);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.errorText, c.reason) << c.path;
        // The mask scan must give the same reason as the source scan for the same path.
        EXPECT_EQ(scanner.ScanFolderAllMasks(c.path).errorText, c.reason) << c.path;
    }
    ::chmod((tree.Root() + "locked").c_str(), 0755);
    // Counted before the last scan, which can list the recording in the folder that is now
    // unlocked.
    EXPECT_EQ(cat.Count(), 0);
    EXPECT_TRUE(scanner.ScanSourceFolder(tree.Root()).ok);
}

TEST_F(FolderScanTest, SingleFileMustBeARegularFile)
{
    // Refused at once (a FIFO would block an open for reading), with the kind.
    const std::string fifo = tree.Root() + "FILE190522-000001.AVI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The link is followed, so the kind reported is that of its target, a character device.
    const std::string device = tree.Root() + "FILE190522-000002.MOV";
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    tree.MakeDir("FILE190522-000003.AVI");
    struct Case {
        std::string path;
        const char* reason;
    };
    // All three names would pass as recordings, so the refusal rests on the kind of file alone.
    for (const Case& c :
         {Case{fifo, "not a regular file (a FIFO)"}, Case{device, "not a regular file (a character device)"},
          Case{tree.Root() + "FILE190522-000003.AVI", "Is a directory"}}) {
        const auto r = scanner.ScanSingleFile(c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorText, c.reason);
        EXPECT_EQ(SourcePathProblem(c.path, false), c.reason);
    }
    EXPECT_EQ(cat.Count(), 0);
    // With true a folder is expected, and an empty text means that nothing is wrong with the path.
    EXPECT_EQ(SourcePathProblem(fifo, true), "not a folder");
    EXPECT_EQ(SourcePathProblem(tree.Root(), true), "");
}

TEST_F(FolderScanTest, SingleFileSource)
{
    const std::time_t t = test::LocalTime(2020, 6, 7, 8, 9, 10);
    const std::string path = tree.Touch("Movie_Front/PARK190522-123456A.MP4", 4096, t);
    const auto r = scanner.ScanSingleFile(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(cat.Count(), 1);
    // The trailing A stays in the name here, while the folder scan above shortened
    // "2019_0522_123456_001A" to "2019_0522_123456_001".
    EXPECT_EQ(cat[0].FileName, "PARK190522-123456A");
    // This is the file's own time, although the name reads 190522-123456.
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
    // A size of -1 marks a file that cannot be read.
    EXPECT_EQ(FileSizeOf(tree.Root() + "gone.AVI"), -1);
    EXPECT_EQ(FileSizeOf(tree.Touch("f.AVI", 12345)), 12345);
}

TEST(VolumeRoot, RootOfTheSystemIsOneATempFolderIsNot)
{
    TTree tree;
    EXPECT_TRUE(IsVolumeRoot("/"));
    // The temp folder lies inside a volume without being its top, so a plain source scan of it
    // lists its own files too.
    EXPECT_FALSE(IsVolumeRoot(tree.Root()));
    EXPECT_FALSE(IsVolumeRoot(tree.Root() + "missing"));
}

}  // namespace
}  // namespace vistrak
