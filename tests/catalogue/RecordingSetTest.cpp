// Recording sets of cameras with more than two channels, as the real scan groups
// them from small trees of empty files: the channels of each layout, a channel
// missing, a set without its front, and the event a camera wrote beside a saved
// folder (read, absent, damaged, or no file at all).
#include "ClipEvent.h"
#include "FileData.h"
#include "FolderScan.h"
#include "NameProfiles.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vistrak {
namespace {

using C = TChannelName;

// One small card and the one row to check on it. The extra channels are compared as a vector, so
// their order counts as well as their content.
struct TSetCase {
    const char* what;
    std::vector<std::string> files;  // relative to the card
    int rows;                        // rows listed
    const char* row;                 // display name of the row that holds the set
    const char* rear;                // relative; empty when none
    std::vector<std::pair<C, std::string>> extra;
};

// The moment shared by the files of a set. It must stay above kSetCases, whose paths are built
// from it when the file's globals are initialised in order.
const std::string kD = "2024-05-22_12-34-56";

// clang-format off
const TSetCase kSetCases[] = {
    {"letters with an interior",
     {"Record/20240522_123456_NF.mp4", "Record/20240522_123456_NR.mp4", "Record/20240522_123456_NI.mp4"},
     1, "20240522_123456_NF", "Record/20240522_123456_NR.mp4", {{C::Interior, "Record/20240522_123456_NI.mp4"}}},
    {"dated sequence with an interior",
     {"DCIM/Movie/2024_0522_123456_0001F.MP4", "DCIM/Movie/2024_0522_123456_0001R.MP4",
      "DCIM/Movie/2024_0522_123456_0001I.MP4"},
     1, "2024_0522_123456_0001F", "DCIM/Movie/2024_0522_123456_0001R.MP4",
     {{C::Interior, "DCIM/Movie/2024_0522_123456_0001I.MP4"}}},
    {"six cameras, listed in channel order",
     {"RecentClips/" + kD + "-right_pillar.mp4", "RecentClips/" + kD + "-left_pillar.mp4",
      "RecentClips/" + kD + "-right_repeater.mp4", "RecentClips/" + kD + "-left_repeater.mp4",
      "RecentClips/" + kD + "-back.mp4", "RecentClips/" + kD + "-front.mp4"},
     1, "2024-05-22_12-34-56-front", "RecentClips/2024-05-22_12-34-56-back.mp4",
     {{C::Left, "RecentClips/" + kD + "-left_repeater.mp4"}, {C::Right, "RecentClips/" + kD + "-right_repeater.mp4"},
      {C::LeftPillar, "RecentClips/" + kD + "-left_pillar.mp4"},
      {C::RightPillar, "RecentClips/" + kD + "-right_pillar.mp4"}}},
    {"cameras with channels missing",
     {"RecentClips/" + kD + "-front.mp4", "RecentClips/" + kD + "-left_repeater.mp4",
      "RecentClips/" + kD + "-right_pillar.mp4"},
     1, "2024-05-22_12-34-56-front", "",
     {{C::Left, "RecentClips/" + kD + "-left_repeater.mp4"}, {C::RightPillar, "RecentClips/" + kD + "-right_pillar.mp4"}}},
    {"cameras without the front",
     {"RecentClips/" + kD + "-back.mp4", "RecentClips/" + kD + "-right_repeater.mp4"},
     1, "2024-05-22_12-34-56-back", "",
     {{C::Right, "RecentClips/" + kD + "-right_repeater.mp4"}}},
    {"two channels in sibling folders have no other channels",
     {"Normal/Front/NO20240522-123456-000001F.MP4", "Normal/Back/NO20240522-123456-000001B.MP4"},
     1, "NO20240522-123456-000001F", "Normal/Back/NO20240522-123456-000001B.MP4", {}},
    {"another recording's channels stay apart",
     {"RecentClips/" + kD + "-front.mp4", "RecentClips/2024-05-22_12-35-56-left_repeater.mp4"},
     2, "2024-05-22_12-34-56-front", "", {}},
};
// clang-format on

class RecordingSetTest : public ::testing::Test {
protected:
    // Each scan is handed these tables, so they are filled before a test body runs.
    RecordingSetTest()
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
    }
    // Finds a row by its display name, taking the first match, or returns nullptr. The pointer
    // leads into the catalogue, so it is good only while that catalogue lives and is not changed.
    const TFileData* Row(const TCatalogue& cat, const std::string& name)
    {
        for (int i = 0; i < cat.Count(); ++i)
            if (cat[i].FileName == name) return &cat[i];
        return nullptr;
    }
    TTextTables texts;
};

TEST_F(RecordingSetTest, EachLayoutGroupsTheChannelsOfOneMoment)
{
    for (const TSetCase& c : kSetCases) {
        SCOPED_TRACE(c.what);
        // A new tree and catalogue for each case, because several cases use the same names and
        // would otherwise complete each other's sets.
        test::TTree tree;
        for (const std::string& f : c.files) tree.Touch(f);
        TCatalogue cat;
        ASSERT_TRUE(TFolderScanner(cat, texts).ScanSourceFolder(tree.Root()).ok);
        // Six files of one moment still give one row, while the last case gives two because its
        // left_repeater is stamped a minute after the front.
        EXPECT_EQ(cat.Count(), c.rows);  // a set is one row
        const TFileData* d = Row(cat, c.row);
        ASSERT_NE(d, nullptr);
        // An empty rear must stay empty rather than become the bare root, so its first character
        // is tested before the root is put in front.
        EXPECT_EQ(d->sRearFile, *c.rear ? tree.Root() + c.rear : std::string());
        std::vector<std::pair<C, std::string>> extra;
        // The root is cut from each path to match the relative paths of the table. The channels
        // come in a fixed order whatever the order of the files: the six-camera case creates
        // right_pillar first, yet expects left, right, left pillar, right pillar.
        for (const TChannelFile& f : d->arrExtraChannels)
            extra.emplace_back(f.channel, f.path.substr(tree.Root().size()));
        EXPECT_EQ(extra, c.extra);
        // None of these trees holds an event.json, so no row may have an event.
        EXPECT_FALSE(d->event.has_value());
    }
}

TEST_F(RecordingSetTest, TheRecordingsOfAnEventFolderCarryItsEvent)
{
    // Four event folders, one for each state of event.json: saved has a whole one, sentry a
    // truncated one, bare none, and fifo a named pipe in its place.
    test::TTree tree;
    const std::string saved = "SavedClips/2024-05-22_12-34-56/";
    const std::string sentry = "SentryClips/2024-05-22_13-00-00/";
    const std::string bare = "SentryClips/2024-05-22_14-00-00/";
    const std::string fifo = "SavedClips/2024-05-22_15-00-00/";
    // The saved folder holds two moments, 12-34-56 and 12-35-56, so that one event has to reach
    // two separate sets. Touching the recordings comes first because it also makes the folders
    // that the writes and the pipe below need.
    for (const std::string& f :
         {saved + kD + "-front.mp4", saved + kD + "-back.mp4", saved + "2024-05-22_12-35-56-front.mp4",
          saved + "2024-05-22_12-35-56-left_pillar.mp4", sentry + "2024-05-22_13-00-00-front.mp4",
          bare + "2024-05-22_14-00-00-front.mp4", fifo + "2024-05-22_15-00-00-front.mp4",
          std::string("RecentClips/2024-05-22_11-00-00-front.mp4")})
        tree.Touch(f);
    // ASSERT_NE returns from the function it stands in, so this lambda must return nothing, and a
    // failed open ends only this call, not the test.
    auto write = [&](const std::string& rel, const std::string& text) {
        FILE* f = std::fopen((tree.Root() + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    write(saved + "event.json",
          R"({"timestamp":"2024-05-22T12:35:10","city":"Springfield","est_lat":"52.5200","est_lon":"13.4050",)"
          R"("reason":"user_interaction_dashcam_icon_tapped","camera":"0"})");
    write(sentry + "event.json", R"({"timestamp":"2024-05-22T13:00:30","city":"Spring)");  // cut short
    // An event.json beside recordings that were not saved for an event says nothing.
    write("RecentClips/event.json", R"({"timestamp":"2024-05-22T12:35:10","reason":"x"})");
    // Opening a pipe for reading normally waits until someone opens it for writing. A scan that
    // opened this one in the plain way would hang here instead of failing.
    ASSERT_EQ(::mkfifo((tree.Root() + fifo + "event.json").c_str(), 0644), 0);  // never opened for writing

    TCatalogue cat;
    ASSERT_TRUE(TFolderScanner(cat, texts).ScanSourceFolder(tree.Root()).ok);
    // Both sets get the same event, although its time, 12:35:10, lies between their two starts.
    for (const char* name : {"2024-05-22_12-34-56-front", "2024-05-22_12-35-56-front"}) {
        const TFileData* d = Row(cat, name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_TRUE(d->event.has_value()) << name;
        EXPECT_EQ(d->event->sTime, "2024-05-22 12:35:10");
        EXPECT_EQ(d->event->sCity, "Springfield");
        EXPECT_EQ(d->event->sReason, "user_interaction_dashcam_icon_tapped");
        EXPECT_TRUE(d->event->bPlace);
        // The file gives the place as quoted text, "52.5200" and "13.4050", which has to arrive as
        // numbers.
        EXPECT_DOUBLE_EQ(d->event->dLat, 52.52);
        EXPECT_DOUBLE_EQ(d->event->dLon, 13.405);
        EXPECT_EQ(d->sType, "Manual");
    }
    EXPECT_EQ(Row(cat, "2024-05-22_12-35-56-left_pillar"), nullptr);  // a channel of the set above
    // A damaged, a missing and an unreadable event.json leave the recordings listed without one.
    for (const char* name : {"2024-05-22_13-00-00-front", "2024-05-22_14-00-00-front", "2024-05-22_15-00-00-front"}) {
        const TFileData* d = Row(cat, name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_FALSE(d->event.has_value()) << name;
    }
    // The count shows that the loop really met the RecentClips recording; without it, a scan that
    // lost the row would pass unnoticed.
    int recent = 0;
    for (int i = 0; i < cat.Count(); ++i)
        if (cat[i].Dir.find("RecentClips") != std::string::npos) {
            ++recent;
            EXPECT_FALSE(cat[i].event.has_value());
        }
    EXPECT_EQ(recent, 1);
}

TEST(ClipEvent, FieldsAreTakenOnlyWhereTheyMeanWhatTheySay)
{
    // The event flag says whether parsing yields anything at all; the other columns are compared
    // only when it does. A city or a reason alone is enough for an event, but a camera number or a
    // latitude without its longitude is not. A field that can't be used is dropped without losing
    // the rest: the 30th of February leaves the time empty and keeps the reason.
    struct TCase {
        const char* json;
        bool event;
        const char* time;
        bool place;
        double lat, lon;
    };
    // clang-format off
    const TCase cases[] = {
        {R"({"timestamp":"2024-05-22T12:35:10","est_lat":52.52,"est_lon":-13.405})", true, "2024-05-22 12:35:10", true, 52.52, -13.405},
        {R"({"timestamp":"2024-05-22T12:35:10.250","est_lat":" -33.9 ","est_lon":"151.2"})", true, "2024-05-22 12:35:10", true, -33.9, 151.2},
        {R"({"timestamp":"2024-02-30T12:00:00","reason":"sentry"})", true, "", false, 0, 0},  // no such day
        {R"({"timestamp":12345,"est_lat":"0.0","est_lon":"0.0","city":"X"})", true, "", false, 0, 0},  // no fix
        {R"({"est_lat":"91","est_lon":"10","reason":"r"})", true, "", false, 0, 0},          // off the globe
        {R"({"est_lat":"north","est_lon":"10","city":"X"})", true, "", false, 0, 0},
        {R"({"est_lat":"52.5"})", false, "", false, 0, 0},                                   // half a place
        {R"({"camera":"0"})", false, "", false, 0, 0},
        {R"(["2024-05-22T12:35:10"])", false, "", false, 0, 0},
        {R"({"timestamp":"2024-05-22T12:35:10")", false, "", false, 0, 0},
        {"", false, "", false, 0, 0},
    };
    // clang-format on
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<TClipEvent> e = ParseClipEvent(QByteArray(c.json));
        ASSERT_EQ(e.has_value(), c.event);
        // Whether an event was expected is settled by the line above, so a case without one is
        // finished here.
        if (!e) continue;
        // The time is cut to whole seconds with a space for the T: 2024-05-22T12:35:10.250 becomes
        // 2024-05-22 12:35:10.
        EXPECT_EQ(e->sTime, c.time);
        EXPECT_EQ(e->bPlace, c.place);
        // Without a usable place both numbers stay 0, so a latitude of 91 must not be left behind
        // when the place is refused.
        EXPECT_DOUBLE_EQ(e->dLat, c.lat);
        EXPECT_DOUBLE_EQ(e->dLon, c.lon);
    }
    // A file far larger than any event description is not read.
    test::TTree tree;
    FILE* f = std::fopen(tree.Touch("event.json").c_str(), "wb");
    // Valid JSON whose reason alone fills the size limit; the 13 characters around it take the
    // file over.
    const std::string big = R"({"reason":")" + std::string(kClipEventMaxBytes, 'x') + R"("})";
    std::fwrite(big.data(), 1, big.size(), f);
    std::fclose(f);
    // The reader is given the folder, not the file. The parser accepts the very same text on the
    // next line, so the refusal here comes from the size and not from the content.
    EXPECT_FALSE(ReadClipEvent(tree.Root()).has_value());
    EXPECT_TRUE(ParseClipEvent(QByteArray::fromStdString(big)).has_value());
}

}  // namespace
}  // namespace vistrak
