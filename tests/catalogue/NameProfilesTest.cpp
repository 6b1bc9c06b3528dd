// Other cameras' name layouts: which names each accepts (dates validated), the
// type and channel they give, the partner names and folders, and the type filter.
#include "FolderScan.h"
#include "NameProfiles.h"
#include "NamingRules.h"
#include "TypeFilter.h"

#include <gtest/gtest.h>
#include <set>

namespace vistrak {
namespace {

using F = TNameFamily;
using C = TNameChannel;

// One file name in one folder and what the match has to give. In a refused row the family is None
// and the channel, tag and date are only fillers, because the test returns before reading them.
struct TProfileCase {
    const char* name;
    // Ends in a slash. It only influences the type: REC_2024_05_22_12_34_56_F.MP4 is normal in
    // /c/cont_rec/ and an event in /c/evt_rec/, while an EVT_ name stays an event even in
    // cont_rec.
    const char* folder;
    F family;  // None: no profile accepts the name
    // The same channel is marked differently by each layout: R, B and back all give Rear here.
    C channel;
    // The type comes from the name, from the folder, or from neither, in which case it is normal,
    // as for the counter names.
    int tag;
    const char* dateTime;  // "" for counter names
};

// GoogleTest prints a parameter through this operator when a case fails; without it the struct
// would appear as raw bytes. Folder and name are joined without a separator because the folder
// already ends in a slash.
std::ostream& operator<<(std::ostream& os, const TProfileCase& c) { return os << c.folder << c.name; }

// Holds no state of its own. The Accepted and Refused tables below both run through the one test
// body, so a new layout needs rows in both: names it takes and near misses it must leave.
class NameProfileTest : public ::testing::TestWithParam<TProfileCase> {};

// The family is checked first, since the remaining fields mean something only after a match.
TEST_P(NameProfileTest, FamilyChannelTypeAndDate)
{
    const TProfileCase& c = GetParam();
    const TNameMatch m = MatchNameProfile(c.name, c.folder);
    // The families are compared by their names so that a failure prints readable text and not enum
    // numbers.
    EXPECT_STREQ(FamilyName(m.family), FamilyName(c.family));
    // This check is given the name without the folder, so it can agree with the match only if the
    // folder never decides whether a name is accepted.
    EXPECT_EQ(IsOtherCameraName(c.name), c.family != F::None);
    if (c.family == F::None) return;
    EXPECT_EQ(m.channel, c.channel);
    EXPECT_EQ(m.typeTag, c.tag);
    // Compared as text in one form for all layouts: 2024_0522_235959_0001F.MP4 gives "2024-05-22
    // 23:59:59".
    EXPECT_EQ(m.dateTime, c.dateTime);
    // No name of another camera is one the camera's own rules list.
    EXPECT_FALSE(IsOwnCameraName(c.name));
}

// Short names keep a table row on one line. For the dated sequence names only the last folder
// counts, and from its start: /c/RO_Front/ and /c/Event/ give E, while /c/PRO/ and /c/RO/Movie/
// give N. The dashed names look one folder further up, so a file in
// SavedClips/2024-05-22_12-35-00/ is M, but one in SavedClips/a/b/ is N again.
constexpr int N = kTagTypeNormal, E = kTagTypeEvent, M = kTagTypeManual, P = kTagTypeParking;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Accepted, NameProfileTest, ::testing::Values(
    // yyyy_MMdd_hhnnss_NNN[N]F/R/I.MP4; the folder RO (or Event...) makes an event
    TProfileCase{"2024_0522_123456_0001F.MP4", "/c/DCIM/Movie/", F::DatedSequence, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024_0522_123456_001R.MP4", "/c/DCIM/Movie/", F::DatedSequence, C::Rear, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024_0522_123456_0001I.MP4", "/c/DCIM/Movie/RO/", F::DatedSequence, C::Interior, E, "2024-05-22 12:34:56"},
    TProfileCase{"2024_0522_123456_0001F.mp4", "/c/DCIM/Movie/RO/", F::DatedSequence, C::Front, E, "2024-05-22 12:34:56"},
    TProfileCase{"2024_0229_000000_0001F.MP4", "/c/Event/", F::DatedSequence, C::Front, E, "2024-02-29 00:00:00"},
    TProfileCase{"2024_0522_235959_0001F.MP4", "/c/RO_Front/", F::DatedSequence, C::Front, E, "2024-05-22 23:59:59"},
    TProfileCase{"2024_0522_123456_0001F.MP4", "/c/RO/Movie/", F::DatedSequence, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024_0522_123456_0001F.MP4", "/c/PRO/", F::DatedSequence, C::Front, N, "2024-05-22 12:34:56"},
    // yyyyMMdd_hhnnss_XY.mp4
    TProfileCase{"20240522_123456_NF.mp4", "/c/Record/", F::TypeLetters, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"20240522_123456_ER.mp4", "/c/Record/", F::TypeLetters, C::Rear, E, "2024-05-22 12:34:56"},
    TProfileCase{"20240522_123456_PI.mp4", "/c/Record/", F::TypeLetters, C::Interior, P, "2024-05-22 12:34:56"},
    TProfileCase{"20240522_123456_MF.MP4", "/c/Record/", F::TypeLetters, C::Front, M, "2024-05-22 12:34:56"},
    // NO/EV/PA yyyyMMdd-hhnnss-NNNNNN F/B
    TProfileCase{"NO20240522-123456-000123F.MP4", "/c/Normal/Front/", F::PrefixedCounter, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"EV20240522-123456-000123B.MP4", "/c/Event/Back/", F::PrefixedCounter, C::Rear, E, "2024-05-22 12:34:56"},
    TProfileCase{"PA20240522-123456-000123F.MP4", "/c/", F::PrefixedCounter, C::Front, P, "2024-05-22 12:34:56"},
    // REC_/EVT_/MAN_/PARK_; REC_ takes its folder's type
    TProfileCase{"REC_2024_05_22_12_34_56_F.MP4", "/c/cont_rec/", F::RecPrefix, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"REC_2024_05_22_12_34_56_R.MP4", "/c/evt_rec/", F::RecPrefix, C::Rear, E, "2024-05-22 12:34:56"},
    TProfileCase{"REC_2024_05_22_12_34_56_F.MP4", "/c/MANUAL_REC/", F::RecPrefix, C::Front, M, "2024-05-22 12:34:56"},
    TProfileCase{"REC_2024_05_22_12_34_56_F.MP4", "/c/parking_rec/", F::RecPrefix, C::Front, P, "2024-05-22 12:34:56"},
    TProfileCase{"EVT_2024_05_22_12_34_56_F.MP4", "/c/cont_rec/", F::RecPrefix, C::Front, E, "2024-05-22 12:34:56"},
    TProfileCase{"MAN_2024_05_22_12_34_56_R.MP4", "/c/", F::RecPrefix, C::Rear, M, "2024-05-22 12:34:56"},
    TProfileCase{"PARK_2024_05_22_12_34_56_F.MP4", "/c/", F::RecPrefix, C::Front, P, "2024-05-22 12:34:56"},
    // yyyy-MM-dd_hh-mm-ss-channel.mp4; SavedClips manual, SentryClips parking
    TProfileCase{"2024-05-22_12-34-56-front.mp4", "/c/TeslaCam/RecentClips/", F::DashedChannels, C::Front, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-back.mp4", "/c/TeslaCam/SavedClips/2024-05-22_12-35-00/", F::DashedChannels, C::Rear, M, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-left_repeater.mp4", "/c/TeslaCam/SentryClips/x/", F::DashedChannels, C::Left, P, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-right_repeater.mp4", "/c/", F::DashedChannels, C::Right, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-left_pillar.mp4", "/c/", F::DashedChannels, C::LeftPillar, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-right_pillar.mp4", "/c/", F::DashedChannels, C::RightPillar, N, "2024-05-22 12:34:56"},
    TProfileCase{"2024-05-22_12-34-56-front.mp4", "/c/SavedClips/a/b/", F::DashedChannels, C::Front, N, "2024-05-22 12:34:56"},
    // counter names: no date in the name
    TProfileCase{"GX010001.MP4", "/c/DCIM/100GOPRO/", F::Counter, C::Front, N, ""},
    TProfileCase{"GH021234.MP4", "/c/", F::Counter, C::Front, N, ""},
    TProfileCase{"GOPR0001.MP4", "/c/", F::Counter, C::Front, N, ""},
    TProfileCase{"GRMN0001.MP4", "/c/", F::Counter, C::Front, N, ""},
    TProfileCase{"DJI_0042.mp4", "/c/", F::Counter, C::Front, N, ""}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refused, NameProfileTest, ::testing::Values(
    // invalid dates and times
    TProfileCase{"2023_0229_123456_0001F.MP4", "/", F::None, C::Front, 0, ""},   // 2023 has no 29 February
    TProfileCase{"2024_1322_123456_0001F.MP4", "/", F::None, C::Front, 0, ""},   // month 13
    TProfileCase{"20240431_123456_NF.mp4", "/", F::None, C::Front, 0, ""},       // 31 April
    TProfileCase{"20240522_243456_NF.mp4", "/", F::None, C::Front, 0, ""},       // hour 24
    TProfileCase{"NO20240522-126056-000123F.MP4", "/", F::None, C::Front, 0, ""},  // minute 60
    TProfileCase{"REC_2024_05_22_12_34_60_F.MP4", "/", F::None, C::Front, 0, ""},  // second 60
    TProfileCase{"2024-00-22_12-34-56-front.mp4", "/", F::None, C::Front, 0, ""},  // month 0
    TProfileCase{"1969_1231_235959_0001F.MP4", "/", F::None, C::Front, 0, ""},     // before 1970
    // near misses
    TProfileCase{"2024_0522_123456_01F.MP4", "/", F::None, C::Front, 0, ""},       // two-digit sequence
    TProfileCase{"2024_0522_123456_00001F.MP4", "/", F::None, C::Front, 0, ""},    // five digits
    TProfileCase{"2024_0522_123456_0001f.MP4", "/", F::None, C::Front, 0, ""},     // channel letter case
    TProfileCase{"2024_0522_123456_0001A.MP4", "/", F::None, C::Front, 0, ""},     // the camera's own front
    TProfileCase{"2024_0522_123456_0001F.MP4.bak", "/", F::None, C::Front, 0, ""},
    TProfileCase{"2024_0522_123456_0001F.MOV", "/", F::None, C::Front, 0, ""},
    TProfileCase{"20240522_123456_XF.mp4", "/", F::None, C::Front, 0, ""},         // no such type letter
    TProfileCase{"20240522_123456_NB.mp4", "/", F::None, C::Front, 0, ""},         // no such channel
    TProfileCase{"20240522_123456_NFS.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"20240522-123456_NF.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"XX20240522-123456-000123F.MP4", "/", F::None, C::Front, 0, ""},  // unknown prefix
    TProfileCase{"NO20240522-123456-00123F.MP4", "/", F::None, C::Front, 0, ""},   // five-digit counter
    TProfileCase{"NO20240522-123456-000123R.MP4", "/", F::None, C::Front, 0, ""},  // rear is B
    TProfileCase{"REC_2024_05_22_12_34_56_B.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"REC_2024_05_22_12_34_56F.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"rec_2024_05_22_12_34_56_F.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"2024-05-22_12-34-56-Front.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"2024-05-22_12-34-56-left.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"2024-05-22_12-34-56.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"GX01001.MP4", "/", F::None, C::Front, 0, ""},                    // a digit short
    TProfileCase{"GX0100012.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"GRMN0001.LRV", "/", F::None, C::Front, 0, ""},
    TProfileCase{"gx010001.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"FILE0001.MP4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"movie.mp4", "/", F::None, C::Front, 0, ""},
    TProfileCase{"", "/", F::None, C::Front, 0, ""}));
// clang-format on

TEST(NameProfiles, PartnerNamesReplaceTheChannelMark)
{
    // Each row asks for the file of another channel recorded at the same moment. Everything but
    // the channel mark has to stay as it is, including the counter and the case of the extension.
    const struct {
        const char* name;
        // The wanted channel, written with the mark of the name's own layout: Rear becomes R for
        // 20240522_123456_EF.mp4 but B for NO20240522-123456-000123F.MP4.
        C want;
        // Empty when the layout has no mark for the wanted channel, when the name has no channel
        // mark at all, as GX010001.MP4, or when the wanted channel is the one the name already
        // has.
        const char* partner;
    } cases[] = {
        {"2024_0522_123456_0001F.MP4", C::Rear, "2024_0522_123456_0001R.MP4"},
        {"2024_0522_123456_0001R.MP4", C::Front, "2024_0522_123456_0001F.MP4"},
        {"20240522_123456_EF.mp4", C::Rear, "20240522_123456_ER.mp4"},
        {"20240522_123456_EF.mp4", C::Interior, "20240522_123456_EI.mp4"},
        {"20240522_123456_EI.mp4", C::Front, "20240522_123456_EF.mp4"},
        {"NO20240522-123456-000123F.MP4", C::Rear, "NO20240522-123456-000123B.MP4"},
        {"NO20240522-123456-000123F.MP4", C::Interior, ""},
        {"REC_2024_05_22_12_34_56_F.MP4", C::Rear, "REC_2024_05_22_12_34_56_R.MP4"},
        {"2024-05-22_12-34-56-front.mp4", C::Rear, "2024-05-22_12-34-56-back.mp4"},
        {"2024-05-22_12-34-56-back.mp4", C::Front, "2024-05-22_12-34-56-front.mp4"},
        {"2024-05-22_12-34-56-left_repeater.mp4", C::Front, "2024-05-22_12-34-56-front.mp4"},
        {"2024-05-22_12-34-56-front.mp4", C::RightPillar, "2024-05-22_12-34-56-right_pillar.mp4"},
        {"2024-05-22_12-34-56-back.mp4", C::Left, "2024-05-22_12-34-56-left_repeater.mp4"},
        {"2024_0522_123456_0001F.MP4", C::Interior, "2024_0522_123456_0001I.MP4"},
        {"20240522_123456_EF.mp4", C::Left, ""},
        {"REC_2024_05_22_12_34_56_F.MP4", C::Interior, ""},
        {"GX010001.MP4", C::Rear, ""},
        {"2024_0522_123456_0001F.MP4", C::Front, ""},  // itself
    };
    // The name is matched first and the match passed on, so PartnerName knows the layout. A mark
    // may change its length: back becomes left_repeater in one of the rows. The folder is a plain
    // slash because no row here depends on the type.
    for (const auto& c : cases)
        EXPECT_EQ(PartnerName(c.name, MatchNameProfile(c.name, "/"), c.want), c.partner) << c.name;
}

// The result is a search order. The file's own folder comes first, because some cameras keep all
// channels together, and sibling folders follow only if the last folder is itself named after a
// channel.
TEST(NameProfiles, PartnerFoldersAreTheOwnThenTheSiblingChannelFolders)
{
    using V = std::vector<std::string>;
    // Rear has two possible folder names, so Front leads to both Back and Rear, in that order.
    EXPECT_EQ(PartnerFolders("/c/Normal/Front/", C::Rear),
              (V{"/c/Normal/Front/", "/c/Normal/Back/", "/c/Normal/Rear/"}));
    // In the other direction there is just one candidate, as Front is the only folder name tried
    // for the front channel.
    EXPECT_EQ(PartnerFolders("/c/Normal/Back/", C::Front), (V{"/c/Normal/Back/", "/c/Normal/Front/"}));
    // The siblings follow the case of the folder they replace: FRONT gives BACK and REAR, which
    // matters on a file system that tells the cases apart.
    EXPECT_EQ(PartnerFolders("/c/EVENT/FRONT/", C::Rear), (V{"/c/EVENT/FRONT/", "/c/EVENT/BACK/", "/c/EVENT/REAR/"}));
    // Record names no channel, so there is no sibling to try.
    EXPECT_EQ(PartnerFolders("/c/Record/", C::Rear), (V{"/c/Record/"}));
    // Only the last folder is looked at; a Front further up the path is not replaced.
    EXPECT_EQ(PartnerFolders("/c/Front/x/", C::Rear), (V{"/c/Front/x/"}));
    // Asking for the folder's own channel must not list the same folder twice.
    EXPECT_EQ(PartnerFolders("/c/Normal/Front/", C::Front), (V{"/c/Normal/Front/"}));
}

TEST(NameProfiles, RearFileOfAFrontAsTheScanFindsIt)
{
    // This set stands for the card, so the test needs no real files. It holds three rears: two
    // that lie beside their front and one in a sibling folder.
    const std::set<std::string> files{"/c/Record/20240522_123456_NR.mp4",
                                      "/c/Normal/Back/NO20240522-123456-000001B.MP4",
                                      "/c/cont_rec/REC_2024_05_22_12_34_56_R.MP4"};
    // The search learns about files only through this callback, which compares whole paths
    // exactly.
    const auto exists = [&](const std::string& p) { return files.count(p) != 0; };
    EXPECT_EQ(OtherCameraRearFile("/c/Record/20240522_123456_NF.mp4", exists), "/c/Record/20240522_123456_NR.mp4");
    // The own folder is tried first and has no such file, so the rear is found in the sibling
    // folder Back.
    EXPECT_EQ(OtherCameraRearFile("/c/Normal/Front/NO20240522-123456-000001F.MP4", exists),
              "/c/Normal/Back/NO20240522-123456-000001B.MP4");
    EXPECT_EQ(OtherCameraRearFile("/c/cont_rec/REC_2024_05_22_12_34_56_F.MP4", exists),
              "/c/cont_rec/REC_2024_05_22_12_34_56_R.MP4");
    // The time has to match exactly: the rear of 123456 is not taken for a front of 123457.
    EXPECT_EQ(OtherCameraRearFile("/c/Record/20240522_123457_NF.mp4", exists), "");  // no rear there
    // The rear file exists in the set, yet a rear must not be given itself as its partner.
    EXPECT_EQ(OtherCameraRearFile("/c/Record/20240522_123456_NR.mp4", exists), "");  // a rear itself
    // The rear of this moment exists too, but only a front is given a rear, so the pair is not
    // listed a second time through the interior file.
    EXPECT_EQ(OtherCameraRearFile("/c/Record/20240522_123456_NI.mp4", exists), "");  // the interior
    // Counter names carry no channel mark, so there is nothing to turn into a rear name.
    EXPECT_EQ(OtherCameraRearFile("/c/DCIM/GX010001.MP4", exists), "");
}

// Only the extension is removed. If the mark went too, the files NF and NR of one moment would
// show the same name.
TEST(NameProfiles, DisplayNameKeepsTheChannelMark)
{
    EXPECT_EQ(ProfileDisplayName("20240522_123456_NF.mp4"), "20240522_123456_NF");
    // The long channel words stay as well, not just the single letters.
    EXPECT_EQ(ProfileDisplayName("2024-05-22_12-34-56-left_repeater.mp4"), "2024-05-22_12-34-56-left_repeater");
    EXPECT_EQ(ProfileDisplayName("GX010001.MP4"), "GX010001");
}

// The filter judges a row by its shown name together with the path of its file. These rows check
// that other layouts use their own type rules, and that the camera's own names are not affected by
// them.
TEST(TypeFilter, OtherCamerasByTheTypeOfTheirLayout)
{
    // name, dir, then listed under ALL FILE EMER MANU PARK
    const struct {
        // The name as listed, without extension. It need not belong to the file in dir: an
        // interior row carries the name ending in MI with the path of the front file ending in MF.
        const char* name;
        // The full path, file name included. The type of a REC_ file comes from its last folder,
        // so /D/RO_x/cont_rec/ gives a normal recording although RO_x is further up.
        const char* dir;
        // One digit for each filter code, 1 where the row is listed. "10100" means ALL and EMER,
        // so a parking file gives "10001". GX010001 in RO_Front is "11000", but GX010001x in the
        // same folder fits no layout and gets "00100" from the camera's own rules.
        const char* listed;
    } rows[] = {
        {"2024_0522_123456_0001F", "/D/DCIM/Movie/2024_0522_123456_0001F.MP4", "11000"},
        {"2024_0522_123456_0001F", "/D/DCIM/Movie/RO/2024_0522_123456_0001F.MP4", "10100"},
        {"20240522_123456_PF", "/D/Record/20240522_123456_PF.mp4", "10001"},
        {"20240522_123456_MI", "/D/Record/20240522_123456_MF.mp4", "10010"},  // interior row: the front's path
        {"EV20240522-123456-000001F", "/D/Event/Front/EV20240522-123456-000001F.MP4", "10100"},
        {"PARK_2024_05_22_12_34_56_F", "/D/parking_rec/PARK_2024_05_22_12_34_56_F.MP4", "10001"},
        {"REC_2024_05_22_12_34_56_F", "/D/RO_x/evt_rec/REC_2024_05_22_12_34_56_F.MP4", "10100"},
        {"REC_2024_05_22_12_34_56_F", "/D/RO_x/cont_rec/REC_2024_05_22_12_34_56_F.MP4", "11000"},
        {"2024-05-22_12-34-56-front", "/D/TeslaCam/SentryClips/a/2024-05-22_12-34-56-front.mp4", "10001"},
        {"GX010001", "/D/RO_Front/GX010001.MP4", "11000"},
        // the camera's own names keep their rules, also where another layout would match the folder
        {"EMER190522-123456", "/D/evt_rec/EMER190522-123456.AVI", "11100"},
        // a name of no layout keeps the camera's rules
        {"GX010001x", "/D/RO_Front/GX010001x.MP4", "00100"},
    };
    // The order has to match the digits of the listed strings, since both are read with the same
    // index.
    const char* codes[] = {"ALL", "FILE", "EMER", "MANU", "PARK"};
    // Every row is tried with all five codes, so a file that turns up under a wrong filter fails
    // just as one that is missing.
    for (const auto& r : rows)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(IsListedUnderFilter(r.name, r.dir, codes[c]), r.listed[c] == '1') << r.dir << " " << codes[c];
    // Codes are matched exactly. An empty code, a code in lower case or a type's display text
    // lists nothing and is not treated as ALL.
    for (const char* other : {"", "all", "Normal"})
        EXPECT_FALSE(IsListedUnderFilter("GX010001", "/D/GX010001.MP4", other)) << other;
}

}  // namespace
}  // namespace vistrak
