/*
 * Checks that lines are appended in order, each ended by CR LF, and that a failed write is told by
 * the return value.
 */
#include "DebugLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;

TEST(DebugLog, AppendsLinesWithCrLf)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("DebugFile.txt").toStdString();
    EXPECT_TRUE(prWriteTextDebug("Thread 1: /a/b.avi", path));
    EXPECT_TRUE(prWriteTextDebug("intTotalGPSSize : 32", path));
    QFile f(QString::fromStdString(path));
    // Opened without the Text flag, so the CR bytes reach the comparison.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Thread 1: /a/b.avi\r\nintTotalGPSSize : 32\r\n"));
}

TEST(DebugLog, UnwritableFileReportsFalse) { EXPECT_FALSE(prWriteTextDebug("x", "/nonexistent-folder/DebugFile.txt")); }
