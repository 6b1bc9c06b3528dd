// vistrak-cli scan, run as a child process on small generated trees.
#include "TreeFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vistrak {
namespace {

struct TRun {
    int exitCode;
    std::string out;
};

// Runs vistrak-cli scan ARGS; `out` is its standard output, or with stderr its
// standard error. `shellPrefix` runs first in the same shell (e.g. a ulimit).
TRun RunCli(const std::string& args, bool stderrOnly = false, const std::string& shellPrefix = "")
{
    const std::string cmd = shellPrefix + "LC_ALL=C.UTF-8 exec '" + VISTRAK_BIN_DIR + "/vistrak-cli' scan " + args +
                            (stderrOnly ? " 2>&1 >/dev/null" : " 2>/dev/null");
    TRun run{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    const int status = ::pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ScanCliTest : public ::testing::Test {
protected:
    ScanCliTest()
    {
        tree.Touch("DCIM/FILE190522-123456.AVI", 157286400);
        tree.Touch("DCIM/EMER190522-120000.MOV", 1024);
        tree.Touch("DCIM/PARK190521-090000.AVI");
        tree.Touch("DCIM/Movie_Front/2019_0522_123456_001A.MP4", 0, test::LocalTime(2019, 5, 23, 0, 0, 0));
        tree.Touch("DCIM/Movie_Rear/2019_0522_123456_002B.MP4");
    }
    test::TTree tree;
};

TEST_F(ScanCliTest, FolderInDisplayOrderWithTabs)
{
    const std::string r = tree.Root();
    const TRun run = RunCli("--folder '" + r + "DCIM/'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "PARK190521-090000\t2019-05-21 09:00:00\t0 k\tParking\t" + r +
                           "DCIM/PARK190521-090000.AVI\t\n"
                           "EMER190522-120000\t2019-05-22 12:00:00\t1 k\tEmergency\t" +
                           r +
                           "DCIM/EMER190522-120000.MOV\t\n"
                           "FILE190522-123456\t2019-05-22 12:34:56\t153,600 k\tNormal\t" +
                           r +
                           "DCIM/FILE190522-123456.AVI\t\n"
                           "2019_0522_123456_001\t2019-05-22 12:34:56\t0 k\tNormal\t" +
                           r + "DCIM/Movie_Front/2019_0522_123456_001A.MP4\t" + r +
                           "DCIM/Movie_Rear/2019_0522_123456_002B.MP4\n");
}

TEST_F(ScanCliTest, FilterAndLanguage)
{
    const TRun run = RunCli("--drive '" + tree.Root() + "' --filter PARK --lang JAP");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "PARK190521-090000\t2019-05-21 09:00:00\t0 k\tパーキング\t" + tree.Root() +
                           "DCIM/PARK190521-090000.AVI\t\n");
    const TRun manual = RunCli("--drive '" + tree.Root() + "' --filter MANU");
    EXPECT_EQ(manual.exitCode, 0);
    EXPECT_EQ(manual.out, "");
}

TEST_F(ScanCliTest, SingleFile)
{
    const TRun run = RunCli("--file '" + tree.Root() + "DCIM/PARK190521-090000.AVI' --lang KOR");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("PARK190521-090000\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t주차\t"), std::string::npos) << run.out;
}

TEST_F(ScanCliTest, MissingPathOrBadArguments)
{
    EXPECT_EQ(RunCli("--folder '" + tree.Root() + "nope'").exitCode, 2);
    EXPECT_EQ(RunCli("--file '" + tree.Root() + "DCIM'").exitCode, 2);
    EXPECT_EQ(RunCli("--folder").exitCode, 2);
    EXPECT_EQ(RunCli("").exitCode, 2);
    EXPECT_EQ(RunCli("--folder '" + tree.Root() + "' --filter XYZ").exitCode, 2);
    EXPECT_EQ(RunCli("--folder '" + tree.Root() + "' --lang FR").exitCode, 2);
}

TEST_F(ScanCliTest, PathsThatCannotBeUsedSayWhyOnStderr)
{
    const std::string r = tree.Root();
    ASSERT_EQ(::symlink((r + "loop2.AVI").c_str(), (r + "loop1.AVI").c_str()), 0);
    ASSERT_EQ(::symlink((r + "loop1.AVI").c_str(), (r + "loop2.AVI").c_str()), 0);
    ASSERT_EQ(::mkfifo((r + "FILE190522-000001.AVI").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (r + "FILE190522-000002.MOV").c_str()), 0);
    tree.Touch("plain.AVI");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--file '" + r + "loop1.AVI'", 2, r + "loop1.AVI: Too many levels of symbolic links"},
        {"--file '" + r + "FILE190522-000001.AVI'", 2, "not a regular file (a FIFO)"},
        {"--file '" + r + "FILE190522-000002.MOV'", 2, "not a regular file (a character device)"},
        {"--file '" + r + "nope.AVI'", 2, "No such file or directory"},
        {"--file '" + r + "DCIM'", 2, "Is a directory"},
        {"--folder '" + r + "FILE190522-000001.AVI'", 2, "not a folder"},
        {"--drive '" + r + "plain.AVI'", 2, "not a folder"},
        {"--folder '" + r + "loop1.AVI'", 2, "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        const TRun run = RunCli(c.args, true);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

TEST_F(ScanCliTest, UnreadableFolderFailsWithTheReason)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder (the scan's own report is tested in FolderScanTest)";
    tree.MakeDir("locked");
    ::chmod((tree.Root() + "locked").c_str(), 0);
    const TRun err = RunCli("--folder '" + tree.Root() + "locked'", true);
    const TRun out = RunCli("--folder '" + tree.Root() + "locked'");
    ::chmod((tree.Root() + "locked").c_str(), 0755);
    EXPECT_EQ(err.exitCode, 1);
    EXPECT_NE(err.out.find("Permission denied"), std::string::npos) << err.out;
    EXPECT_EQ(out.out, "");
}

std::vector<std::vector<std::string>> Rows(const std::string& out)
{
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        rows.push_back(fields);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

std::string Unescaped(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// A recording moved into a folder whose name holds a line break, a tab and a
// backslash still makes one line of six fields, its path written with escapes
// that give the path back.
TEST(ScanCliCard, LineBreaksTabsAndBackslashesInPathsAreEscaped)
{
    test::TTree tree;
    const std::string card = tree.Root() + "card";
    const std::string make = "'" + std::string(VISTRAK_BIN_DIR) + "/vistrak-cli' make-card '" + card +
                             "' --seconds 1 --front 160x90 --rear 96x54 --recordings 3 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const TRun before = RunCli("--drive '" + card + "/'");
    ASSERT_EQ(before.exitCode, 0);
    const auto rowsBefore = Rows(before.out);
    ASSERT_GE(rowsBefore.size(), 3u) << before.out;
    // A recording without a rear file of its own moves alone.
    std::string moved;
    for (const auto& row : rowsBefore) {
        ASSERT_EQ(row.size(), 6u);
        if (row[5].empty() && moved.empty()) moved = row[4];
    }
    ASSERT_FALSE(moved.empty()) << before.out;
    const std::filesystem::path from(moved);
    const std::filesystem::path odd = from.parent_path() / "odd\nname\twith\\slash";
    std::filesystem::create_directory(odd);
    std::filesystem::rename(from, odd / from.filename());
    const std::string target = (odd / from.filename()).string();

    const TRun run = RunCli("--drive '" + card + "/'");
    ASSERT_EQ(run.exitCode, 0);
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), rowsBefore.size()) << run.out;
    int found = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u) << run.out;
        if (Unescaped(row[4]) != target) continue;
        ++found;
        EXPECT_NE(row[4].find("odd\\nname\\twith\\\\slash"), std::string::npos) << row[4];
    }
    EXPECT_EQ(found, 1) << run.out;
    // Paths without those characters are written as they are.
    EXPECT_EQ(before.out.find('\\'), std::string::npos);
}

// A recording of more channels lists its other channels after the rear, each as
// channel=file in channel order; a recording of two channels keeps its six fields.
TEST(ScanCliSets, OtherChannelsFollowTheRearFile)
{
    test::TTree tree;
    const std::string r = tree.Root();
    for (const char* f : {"Record/20240522_123456_NF.mp4", "Record/20240522_123456_NR.mp4",
                          "Record/20240522_123456_NI.mp4", "Cam/2024-05-22_12-40-00-front.mp4",
                          "Cam/2024-05-22_12-40-00-right_repeater.mp4", "Cam/2024-05-22_12-40-00-left_repeater.mp4",
                          "Cam/2024-05-22_12-41-00-front.mp4", "Cam/2024-05-22_12-41-00-back.mp4"})
        tree.Touch(f);
    const TRun run = RunCli("--folder '" + r + "'");
    ASSERT_EQ(run.exitCode, 0);
    const auto rows = Rows(run.out);
    std::map<std::string, std::vector<std::string>> byName;
    for (const auto& row : rows) byName[row[0]] = row;
    EXPECT_EQ(byName["20240522_123456_NF"],
              (std::vector<std::string>{"20240522_123456_NF", "2024-05-22 12:34:56", "0 k", "Normal",
                                        r + "Record/20240522_123456_NF.mp4", r + "Record/20240522_123456_NR.mp4",
                                        "interior=" + r + "Record/20240522_123456_NI.mp4"}));
    const auto& cams = byName["2024-05-22_12-40-00-front"];
    ASSERT_EQ(cams.size(), 8u) << run.out;
    EXPECT_EQ(cams[5], "");
    EXPECT_EQ(cams[6], "left=" + r + "Cam/2024-05-22_12-40-00-left_repeater.mp4");
    EXPECT_EQ(cams[7], "right=" + r + "Cam/2024-05-22_12-40-00-right_repeater.mp4");
    EXPECT_EQ(byName["2024-05-22_12-41-00-front"].size(), 6u);
}

TEST(ScanCliDeepTree, TwentyThousandLevelsInBoundedMemoryAndFewOpenFiles)
{
    // Under a limit of 64 open files, with recordings 3,000 and 20,000 levels
    // down, in a few tens of megabytes: a walk that kept a path per folder would
    // need ~400 MB for the paths alone, one that kept a folder open per level
    // would miss both recordings, a recursive one would run out of stack.
    test::TTree tree(test::FastTempParent());
    test::TDeepChain chain(tree.Root() + "deep", 20000,
                           {{3000, "FILE190522-000001.AVI"}, {20000, "FILE190522-000002.AVI"}});
    const TRun run = RunCli("--folder '" + tree.Root() + "'", false, "ulimit -n 64; ");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\t" + chain.PathOf(3000) + "FILE190522-000001.AVI\t"), std::string::npos);
    EXPECT_NE(run.out.find("\t" + chain.PathOf(20000) + "FILE190522-000002.AVI\t"), std::string::npos);
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 150 * 1024) << "KiB at most of a child";
}

}  // namespace
}  // namespace vistrak
