// vistrak-cli scan, run as a child process on small generated trees.
#include "TreeFixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace vistrak {
namespace {

struct TRun {
    int exitCode;
    std::string out;
};

TRun RunCli(const std::string& args)
{
    const std::string cmd = std::string("LC_ALL=C.UTF-8 '") + VISTRAK_BIN_DIR + "/vistrak-cli' scan " + args + " 2>/dev/null";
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
    EXPECT_EQ(run.out,
              "PARK190521-090000\t2019-05-21 09:00:00\t0 k\tParking\t" + r + "DCIM/PARK190521-090000.AVI\t\n"
              "EMER190522-120000\t2019-05-22 12:00:00\t1 k\tEmergency\t" + r + "DCIM/EMER190522-120000.MOV\t\n"
              "FILE190522-123456\t2019-05-22 12:34:56\t153,600 k\tNormal\t" + r + "DCIM/FILE190522-123456.AVI\t\n"
              "2019_0522_123456_001\t2019-05-22 12:34:56\t0 k\tNormal\t" + r +
              "DCIM/Movie_Front/2019_0522_123456_001A.MP4\t" + r + "DCIM/Movie_Rear/2019_0522_123456_002B.MP4\n");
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

} // namespace
} // namespace vistrak
