// The scanner over a card written by the project's sample generator: every
// recording the generator made is listed once, with its rear file and type, and
// its length is read from its container's header.
#include "CardMaker.h"
#include "FileData.h"
#include "FolderScan.h"
#include "RecordingLength.h"
#include "TextTables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace vistrak {
namespace {

TEST(GeneratedCard, ScanListsEveryRecordingOnce)
{
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 1;
    params.szFront = {160, 90};
    params.szRear = {160, 90};
    params.iRecordings = 8;
    std::vector<cardgen::TCardRecording> made;
    QString error;
    ASSERT_TRUE(cardgen::MakeCard(dir.path() + "/card", params, &error, &made)) << error.toStdString();
    ASSERT_FALSE(made.empty());

    TTextTables texts;
    texts.LoadTextTables();
    texts.gstrDefaultLang = "ENG";
    TCatalogue cat;
    TFolderScanner(cat, texts).ScanFolderAllMasks((dir.path() + "/card/").toStdString());
    ASSERT_EQ(cat.Count(), static_cast<int>(made.size()));

    const std::map<QString, std::string> typeText{
        {"FILE", "Normal"}, {"EMER", "Emergency"}, {"MANU", "Manual"}, {"PARK", "Parking"}};
    for (const cardgen::TCardRecording& r : made) {
        const int i = cat.FindFileDataIndex(r.strFront.toStdString());
        ASSERT_GE(i, 0) << r.strFront.toStdString();
        const TFileData& d = cat[i];
        EXPECT_EQ(d.sRearFile, r.strRear.toStdString()) << r.strFront.toStdString();
        EXPECT_EQ(d.sType, typeText.at(r.strType)) << r.strFront.toStdString();
        // Every name carries the recording time, whatever the files' own times are.
        EXPECT_EQ(d.sDateTime, r.dtStart.toString("yyyy-MM-dd hh:mm:ss").toStdString()) << r.strFront.toStdString();
        EXPECT_NE(d.sFileSize, "0 k");
    }
}

TEST(GeneratedCard, LengthOfEveryContainerFromItsHeader)
{
    // AVI (with and without a second video stream), MOV and MP4, 3 s each: the
    // AVI demuxer gives only its streams' lengths before probing.
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 3;
    params.szFront = {160, 90};
    params.szRear = {160, 90};
    params.iRecordings = 8;
    std::vector<cardgen::TCardRecording> made;
    QString error;
    ASSERT_TRUE(cardgen::MakeCard(dir.path() + "/card", params, &error, &made)) << error.toStdString();
    for (const cardgen::TCardRecording& r : made) {
        EXPECT_NEAR(static_cast<double>(ProbeLengthMs(r.strFront)), 3000.0, 100.0) << r.strFront.toStdString();
        if (!r.strRear.isEmpty()) {
            EXPECT_NEAR(static_cast<double>(ProbeLengthMs(r.strRear)), 3000.0, 100.0);
        }
    }
    EXPECT_EQ(ProbeLengthMs(dir.path() + "/no such file.AVI"), 0);
}

}  // namespace
}  // namespace vistrak
