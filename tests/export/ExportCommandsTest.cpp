/*
 * Checks on literal input the text rules behind the exports: the argument lists for the tool, the
 * names taken from a recording's path, and the reduction of the tool's output to a short reason.
 * Lists are compared whole or by position, so the order of arguments counts as much as their
 * values. The tests share no state.
 */
#include "ExportCommands.h"
#include "ExportController.h"
#include "RunConsoleAndCapture.h"

#include <gtest/gtest.h>

using namespace vistrak;

TEST(ExportCommands, ClipArgumentsKeepEachPathWhole)
{
    EXPECT_EQ(ClipArguments("/rec/my X.AVI", kFrontStream, "/out/a;b $(x).AVI"),
              (QStringList{"-i", "/rec/my X.AVI", "-map", "0:0", "-c", "copy", "/out/a;b $(x).AVI", "-y"}));
    // The rear map counts video streams, so "0:v:1" is the second one whether or not a sound
    // stream lies between.
    EXPECT_EQ(ClipArguments("/rec/X.AVI", kRearStream, "/o/R.MOV"),
              (QStringList{"-i", "/rec/X.AVI", "-map", "0:v:1", "-c", "copy", "/o/R.MOV", "-y"}));
}

TEST(ExportCommands, ImageArgumentsInOrder)
{
    EXPECT_EQ(ImageArguments("/rec/X.AVI", kFrontStream, "/img", "FRONT_", "X"),
              (QStringList{"-i", "/rec/X.AVI", "-map", "0:0", "-ss", "1", "-t", "60", "-f", "image2", "-qscale", "0",
                           "-vcodec", "mjpeg", "/img/FRONT_X_%03d.jpg", "-y"}));
    // A "%" of the folder or name is written literally by the image writer.
    const QStringList rear = ImageArguments("/r/X.AVI", kRearStream, "/i%d", "REAR_", "a%b");
    EXPECT_EQ(rear[3], "0:v:1");
    // Index 14 is the output pattern, where only the counter "%03d" may keep a single percent
    // sign.
    EXPECT_EQ(rear[14], "/i%%d/REAR_a%%b_%03d.jpg");
    EXPECT_EQ(ImageFileName("/i%d", "REAR_", "a%b", 1), "/i%d/REAR_a%b_001.jpg");
}

TEST(ExportCommands, NamingRules)
{
    struct Case {
        QString path, base, ext, folder;
    };
    // The base ends at the first dot of the file name and the extension starts at the last:
    // "X.Y.AVI" gives "X" and ".AVI". Dots in folders do not count.
    const Case cases[] = {
        {"/rec/X.AVI", "X", ".AVI", "/rec/"},      {"/rec/X.Y.AVI", "X", ".AVI", "/rec/"},
        {"/rec/x.avi", "x", ".avi", "/rec/"},      {"/r.d/NoDot", "", "", "/r.d/"},
        {"/a/b/.hidden.mp4", "", ".mp4", "/a/b/"}, {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageBaseName(c.path), c.base) << c.path.toStdString();
        EXPECT_EQ(FileExtension(c.path), c.ext) << c.path.toStdString();
        EXPECT_EQ(FolderWithSeparator(c.path), c.folder) << c.path.toStdString();
    }
}

TEST(ExportCommands, CrPairsCollapsePerPiece)
{
    // Pairs are replaced left to right in one pass: three CRs leave two, and four also leave two.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"a\r\r\nb", "a\r\nb"}, {"\r\r\r", "\r\r"}, {"\r\r\r\r", "\r\r"}, {"x\ry\r\n", "x\ry\r\n"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CollapseCrPairs(in), out);
}

TEST(ExportCommands, LastOutputLines)
{
    // CR and LF both end a line; blank lines are dropped before the last two are taken.
    EXPECT_EQ(LastOutputLines("one\r\ntwo\rthree\n\n  four  \n", 2), "three\nfour");
    EXPECT_EQ(LastOutputLines("only", 5), "only");
    EXPECT_EQ(LastOutputLines("", 5), "");
}

TEST(ExportCommands, ImageBusyTexts)
{
    EXPECT_EQ(ImageExtractionBusyText("ENG"), "Extract continous images from current movie...");
    EXPECT_EQ(ImageExtractionBusyText("KOR"), QString::fromUtf8("파일에서 이미지 추출중..."));
    EXPECT_EQ(ImageExtractionBusyText("JAP"), QString::fromUtf8("ビデオファイルからイメージを抽出します。"));
    EXPECT_EQ(ImageExtractionBusyText("FRA"), "");
}

TEST(ExportCommands, LastMeaningfulLine)
{
    struct Case {
        const char* output;
        const char* reason;
    } cases[] = {
        {"ffmpeg version 5.1\r\n/x/gone.AVI: No such file or directory\n", "/x/gone.AVI: No such file or directory"},
        {"Stream map '0:2' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n",
         "Stream map '0:2' matches no streams."},
        {"Error while decoding\nframe=   10 fps=0.0 q=-1.0 size=1kB\rframe=   20\r\nConversion failed!\n",
         "Error while decoding"},
        // The final statistics and a repeat note are no reason.
        {"av_interleaved_write_frame(): File too large\n    Last message repeated 2 times\nframe=    3 Lsize=N/A\r\n"
         "video:30kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
         "Conversion failed!\n",
         "av_interleaved_write_frame(): File too large"},
        {"\n\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LastMeaningfulLine(c.output), QString::fromUtf8(c.reason)) << c.output;
}
