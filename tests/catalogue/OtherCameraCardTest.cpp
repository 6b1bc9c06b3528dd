// Cards of other cameras' name families, written by the project's card maker and
// listed by the real scan: each family's rows, dates, types and pairs; the type
// filter; a single file; and a card that mixes every family with the camera's own
// card, through vistrak-cli, whose own rows stay exactly as on a card of its own.
#include "AvHandles.h"
#include "CardFamilies.h"
#include "CardMaker.h"
#include "FileData.h"
#include "FolderScan.h"
#include "TextTables.h"
#include "ToolRun.h"
#include "TypeFilter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vistrak {
namespace {

struct TRow {
    std::string name, date, type, dir, rear;  // dir and rear relative to the card
};

struct TFamilyCase {
    const char* family;
    std::vector<TRow> rows;
};

std::ostream& operator<<(std::ostream& os, const TFamilyCase& c) { return os << c.family; }

// The rows of the sixcam card of eight RecentClips recordings, an hour after the
// card's start: one row a recording, its front with its back (the side channels
// are the set's other channels).
std::vector<TRow> SixCamRows()
{
    std::vector<TRow> rows;
    auto recording = [&rows](const std::string& folder, int k, const char* type) {
        const QDateTime start = QDateTime(QDate(2024, 5, 22), QTime(13, 34, 56)).addSecs(k);
        const std::string stamp = start.toString("yyyy-MM-dd_hh-mm-ss").toStdString();
        const std::string date = start.toString("yyyy-MM-dd hh:mm:ss").toStdString();
        const std::string base = "SixCam/" + folder + stamp + "-";
        rows.push_back({stamp + "-front", date, type, base + "front.mp4", base + "back.mp4"});
    };
    for (int k = 0; k < 8; ++k) recording("RecentClips/", k, "Normal");
    recording("SavedClips/2024-05-22_13-35-04/", 8, "Manual");
    recording("SavedClips/2024-05-22_13-35-04/", 9, "Manual");
    recording("SentryClips/2024-05-22_13-35-06/", 10, "Parking");
    return rows;
}

// The rows a card of each family lists, for recordings of one second from 2024-05-22 12:34:56.
const std::vector<TFamilyCase>& FamilyCases()
{
    static const std::vector<TFamilyCase> cases = {
        {"sequence",
         {{"2024_0522_123456_0001F", "2024-05-22 12:34:56", "Normal", "DCIM/Movie/2024_0522_123456_0001F.MP4",
           "DCIM/Movie/2024_0522_123456_0001R.MP4"},
          {"2024_0522_123457_002F", "2024-05-22 12:34:57", "Emergency", "DCIM/Movie/RO/2024_0522_123457_002F.MP4",
           "DCIM/Movie/RO/2024_0522_123457_002R.MP4"},
          {"2024_0522_123458_0003F", "2024-05-22 12:34:58", "Normal", "DCIM/Movie/2024_0522_123458_0003F.MP4", ""}}},
        {"letters",
         {{"20240522_123456_NF", "2024-05-22 12:34:56", "Normal", "Record/20240522_123456_NF.mp4",
           "Record/20240522_123456_NR.mp4"},
          {"20240522_123457_EF", "2024-05-22 12:34:57", "Emergency", "Record/20240522_123457_EF.mp4",
           "Record/20240522_123457_ER.mp4"},
          {"20240522_123458_PF", "2024-05-22 12:34:58", "Parking", "Record/20240522_123458_PF.mp4",
           "Record/20240522_123458_PR.mp4"},
          {"20240522_123459_MF", "2024-05-22 12:34:59", "Manual", "Record/20240522_123459_MF.mp4",
           "Record/20240522_123459_MR.mp4"},
          {"20240522_123500_ER", "2024-05-22 12:35:00", "Emergency", "Record/20240522_123500_ER.mp4", ""}}},
        {"prefixed",
         {{"NO20240522-123456-000001F", "2024-05-22 12:34:56", "Normal", "Normal/Front/NO20240522-123456-000001F.MP4",
           "Normal/Back/NO20240522-123456-000001B.MP4"},
          {"EV20240522-123457-000002F", "2024-05-22 12:34:57", "Emergency", "Event/Front/EV20240522-123457-000002F.MP4",
           "Event/Back/EV20240522-123457-000002B.MP4"},
          {"PA20240522-123458-000003F", "2024-05-22 12:34:58", "Parking", "Parking/PA20240522-123458-000003F.MP4",
           "Parking/PA20240522-123458-000003B.MP4"}}},
        {"rec",
         {{"REC_2024_05_22_12_34_56_F", "2024-05-22 12:34:56", "Normal", "cont_rec/REC_2024_05_22_12_34_56_F.MP4",
           "cont_rec/REC_2024_05_22_12_34_56_R.MP4"},
          {"EVT_2024_05_22_12_34_57_F", "2024-05-22 12:34:57", "Emergency", "evt_rec/EVT_2024_05_22_12_34_57_F.MP4",
           "evt_rec/EVT_2024_05_22_12_34_57_R.MP4"},
          {"MAN_2024_05_22_12_34_58_F", "2024-05-22 12:34:58", "Manual", "manual_rec/MAN_2024_05_22_12_34_58_F.MP4",
           "manual_rec/MAN_2024_05_22_12_34_58_R.MP4"},
          {"PARK_2024_05_22_12_34_59_F", "2024-05-22 12:34:59", "Parking", "parking_rec/PARK_2024_05_22_12_34_59_F.MP4",
           "parking_rec/PARK_2024_05_22_12_34_59_R.MP4"},
          {"REC_2024_05_22_12_35_00_F", "2024-05-22 12:35:00", "Emergency", "evt_rec/REC_2024_05_22_12_35_00_F.MP4",
           ""}}},
        {"channels",
         {{"2024-05-22_12-34-56-front", "2024-05-22 12:34:56", "Normal",
           "TeslaCam/RecentClips/2024-05-22_12-34-56-front.mp4", "TeslaCam/RecentClips/2024-05-22_12-34-56-back.mp4"},
          {"2024-05-22_12-34-57-front", "2024-05-22 12:34:57", "Manual",
           "TeslaCam/SavedClips/2024-05-22_12-34-57/2024-05-22_12-34-57-front.mp4",
           "TeslaCam/SavedClips/2024-05-22_12-34-57/2024-05-22_12-34-57-back.mp4"},
          {"2024-05-22_12-34-58-front", "2024-05-22 12:34:58", "Parking",
           "TeslaCam/SentryClips/2024-05-22_12-34-58/2024-05-22_12-34-58-front.mp4",
           "TeslaCam/SentryClips/2024-05-22_12-34-58/2024-05-22_12-34-58-back.mp4"}}},
        {"counter",
         {{"GX010001", "2024-05-22 12:34:56", "Normal", "DCIM/100GOPRO/GX010001.MP4", ""},
          {"GX020001", "2024-05-22 12:34:57", "Normal", "DCIM/100GOPRO/GX020001.MP4", ""},
          {"GRMN0001", "2024-05-22 12:34:58", "Normal", "DCIM/105UNSVD/GRMN0001.MP4", ""}}},
        {"sixcam", SixCamRows()},
    };
    return cases;
}

std::string WithRoot(const std::string& root, const std::string& rel) { return rel.empty() ? rel : root + rel; }

cardgen::TCardSpec SmallCard()
{
    cardgen::TCardSpec params;
    params.iSeconds = 1;
    params.szFront = {160, 90};
    params.szRear = {96, 54};
    return params;
}

const char* const kCodes[] = {"ALL", "FILE", "EMER", "MANU", "PARK"};

const char* CodeOfType(const std::string& type)
{
    static const std::map<std::string, const char*> codes{
        {"Normal", "FILE"}, {"Emergency", "EMER"}, {"Manual", "MANU"}, {"Parking", "PARK"}};
    return codes.at(type);
}

// The codec of the best video stream of a recording lasting about a second, as
// the FFmpeg libraries read it; empty when there is none.
std::string VideoCodecOf(const QString& path)
{
    std::string error;
    av::FormatPtr input = av::OpenInput(path.toStdString(), nullptr, nullptr, &error);
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0) return {};
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0 || input->duration < AV_TIME_BASE / 2 || input->duration > 2 * AV_TIME_BASE) return {};
    return avcodec_get_name(input->streams[video]->codecpar->codec_id);
}

class FamilyCardTest : public ::testing::TestWithParam<TFamilyCase> {
protected:
    FamilyCardTest()
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
    }
    QTemporaryDir dir;
    TTextTables texts;
};

TEST_P(FamilyCardTest, ScanListsTheRowsTypesDatesAndPairs)
{
    const TFamilyCase& c = GetParam();
    const QString card = dir.path() + "/card";
    std::vector<cardgen::TFamilyFile> made;
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(card, c.family, SmallCard(), &error, &made)) << error.toStdString();
    // Every file is a real recording with a picture.
    for (const cardgen::TFamilyFile& f : made) EXPECT_EQ(VideoCodecOf(f.strPath), "h264") << f.strPath.toStdString();

    const std::string root = card.toStdString() + "/";
    TCatalogue cat;
    ASSERT_TRUE(TFolderScanner(cat, texts).ScanSourceFolder(root).ok);
    ASSERT_EQ(cat.Count(), static_cast<int>(c.rows.size()));
    std::set<std::string> listedFiles;
    for (const TRow& row : c.rows) {
        const TFileData* d = nullptr;
        for (int i = 0; i < cat.Count(); ++i)
            if (cat[i].FileName == row.name) d = &cat[i];
        ASSERT_NE(d, nullptr) << row.name;
        EXPECT_EQ(d->sDateTime, row.date) << row.name;
        EXPECT_EQ(d->sType, row.type) << row.name;
        EXPECT_EQ(d->Dir, WithRoot(root, row.dir)) << row.name;
        EXPECT_EQ(d->sRearFile, WithRoot(root, row.rear)) << row.name;
        EXPECT_NE(d->sFileSize, "0 k") << row.name;
        for (const char* code : kCodes)
            EXPECT_EQ(IsListedUnderFilter(*d, code),
                      std::string(code) == "ALL" || code == std::string(CodeOfType(row.type)))
                << row.name << " " << code;
        listedFiles.insert(d->Dir);
        if (!d->sRearFile.empty()) listedFiles.insert(d->sRearFile);
        for (const TChannelFile& extra : d->arrExtraChannels) listedFiles.insert(extra.path);
    }
    // Every file the card holds is played by some row (a set's other channels with its front).
    for (const cardgen::TFamilyFile& f : made)
        EXPECT_EQ(listedFiles.count(f.strPath.toStdString()), 1u) << f.strPath.toStdString();

    // The first recording chosen alone: its name without the extension, with the
    // layout's date and type.
    const TRow& first = c.rows.front();
    TCatalogue single;
    ASSERT_TRUE(TFolderScanner(single, texts).ScanSingleFile(root + first.dir).ok);
    ASSERT_EQ(single.Count(), 1);
    EXPECT_EQ(single[0].sDateTime, first.date);
    EXPECT_EQ(single[0].sType, first.type);
    EXPECT_EQ(single[0].sRearFile, "");
    EXPECT_TRUE(IsListedUnderFilter(single[0], CodeOfType(first.type)));
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyCardTest, ::testing::ValuesIn(FamilyCases()),
                         [](const auto& info) { return std::string(info.param.family); });

TEST(FamilyCard, EveryFamilyHasACaseAndUnknownOnesAreRefused)
{
    QStringList tested;
    for (const TFamilyCase& c : FamilyCases()) tested << c.family;
    EXPECT_EQ(tested, cardgen::FamilyNames());
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(cardgen::MakeFamilyCard(dir.path(), "nosuch", SmallCard(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// vistrak-cli with arguments; its standard output, and the exit code in *code.
std::string RunCli(const QStringList& args, int* code)
{
    const test::ToolRun r = test::RunTool(test::Cli(), args, 600000);
    *code = r.code;
    return QString::fromUtf8(r.out).toStdString();
}

// The lines of a scan listing, each split at its tabs, with `root` cut from the
// paths and the size column left out (the same recording encoded twice may differ),
// up to the rear file.
std::vector<std::vector<std::string>> ListingOf(const std::string& out, const std::string& root)
{
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::vector<std::string> fields;
        const std::string line = out.substr(start, end - start);
        for (size_t b = 0;;) {
            const size_t tab = line.find('\t', b);
            std::string f = line.substr(b, tab == std::string::npos ? std::string::npos : tab - b);
            if (f.rfind(root, 0) == 0) f = f.substr(root.size());
            fields.push_back(f);
            if (tab == std::string::npos) break;
            b = tab + 1;
        }
        // The first six fields; the other channels of a set follow them.
        if (fields.size() >= 6) {
            fields.resize(6);
            fields.erase(fields.begin() + 2);
        }
        rows.push_back(fields);
        start = end + 1;
    }
    return rows;
}

TEST(FamilyCard, TheCommandRefusesAnUnknownFamily)
{
    QTemporaryDir dir;
    int code = -1;
    for (const char* families : {"nosuch", "letters,nosuch", "", "letters,"}) {
        RunCli({"make-card", dir.path() + "/card", "--family", QString::fromLatin1(families)}, &code);
        EXPECT_EQ(code, 2) << families;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/card"));
}

TEST(MixedCard, EachFileByItsOwnRuleAndTheCameraOwnListUnchanged)
{
    QTemporaryDir dir;
    const QString mixed = dir.path() + "/mixed", own = dir.path() + "/own";
    const QStringList size{"--seconds", "1", "--front", "160x90", "--rear", "96x54"};
    int code = -1;
    RunCli(QStringList{"make-card", mixed, "--family", "all"} + size, &code);
    ASSERT_EQ(code, 0);
    RunCli(QStringList{"make-card", own} + size, &code);
    ASSERT_EQ(code, 0);

    for (const char* filter : kCodes) {
        const std::string mixedRoot = mixed.toStdString() + "/", ownRoot = own.toStdString() + "/";
        const auto mixedRows = ListingOf(RunCli({"scan", "--folder", mixed, "--filter", filter}, &code), mixedRoot);
        ASSERT_EQ(code, 0);
        const auto ownRows = ListingOf(RunCli({"scan", "--folder", own, "--filter", filter}, &code), ownRoot);
        ASSERT_EQ(code, 0);
        if (std::string(filter) == "ALL") {
            ASSERT_EQ(ownRows.size(), 8u);  // the default card's recordings
        }

        // The camera's own rows, in the order of the mixed list, are those of its own card.
        std::set<std::vector<std::string>> familyRows;
        for (const TFamilyCase& c : FamilyCases())
            for (const TRow& r : c.rows)
                if (std::string(filter) == "ALL" || CodeOfType(r.type) == std::string(filter))
                    familyRows.insert({r.name, r.date, r.type, r.dir, r.rear});
        std::vector<std::vector<std::string>> ownInMixed;
        size_t familyCount = 0;
        for (const auto& row : mixedRows) {
            if (familyRows.count(row)) ++familyCount;
            else ownInMixed.push_back(row);
        }
        EXPECT_EQ(ownInMixed, ownRows) << filter;
        EXPECT_EQ(familyCount, familyRows.size()) << filter;
        EXPECT_EQ(mixedRows.size(), ownRows.size() + familyRows.size()) << filter;
        // Oldest first, as the window lists them.
        EXPECT_TRUE(std::is_sorted(mixedRows.begin(), mixedRows.end(), [](const auto& a, const auto& b) {
            return a[1] < b[1];
        })) << filter;
    }
}

}  // namespace
}  // namespace vistrak
