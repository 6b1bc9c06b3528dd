/*
 * Checks that a plain file env/ffmpeg under the program's folder is chosen over the bare tool
 * name.
 */
#include "ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;

TEST(ToolLocator, PrefersTheToolBesideTheProgram)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + "/";
    EXPECT_EQ(FFmpegToolPath(exe), "ffmpeg");  // no env folder
    QDir(exe).mkpath("env/ffmpeg");            // a folder of that name is no tool
    EXPECT_EQ(FFmpegToolPath(exe), "ffmpeg");
    QDir(exe).rmdir("env/ffmpeg");
    // rmdir took away only the last folder, so env still exists to hold the file.
    QFile tool(exe + "env/ffmpeg");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    EXPECT_EQ(FFmpegToolPath(exe), exe + "env/ffmpeg");
}
