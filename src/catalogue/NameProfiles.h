#pragma once
// The file names of other cameras' cards. Each profile is one strict name layout
// (dates validated) that gives a recording's date and time, its type and its
// channel; the front and rear files of one recording differ only in the channel
// mark. The scan tries the profiles only for names the camera's own rules
// (NamingRules.h) do not accept, so those keep exactly their behaviour.
//
//   DatedSequence   yyyy_MMdd_hhnnss_NNN[N]F.MP4, rear ...R.MP4, interior ...I.MP4;
//                   event copies in a folder named RO, RO_..., Event(s), EMER or Locked
//   TypeLetters     yyyyMMdd_hhnnss_XY.mp4, X = N normal, E event, P parking,
//                   M manual; Y = F front, R rear, I interior (a third channel)
//   PrefixedCounter NOyyyyMMdd-hhnnss-NNNNNN[F|B].MP4, NO normal, EV event,
//                   PA parking; the rear (B) beside the front or in a sibling
//                   folder Back/Rear of the front's Front folder
//   RecPrefix       REC_yyyy_MM_dd_hh_mm_ss_F.MP4, rear _R; EVT_ event, MAN_
//                   manual, PARK_ parking; REC_ takes the type of its folder
//                   (cont_rec, evt_rec, manual_rec, parking_rec)
//   DashedChannels  yyyy-MM-dd_hh-mm-ss-front.mp4, rear -back; the side channels
//                   -left_repeater (left), -right_repeater (right), -left_pillar,
//                   -right_pillar; a folder SavedClips (or one below it) makes
//                   them manual, SentryClips parking, and such an event folder may
//                   hold the camera's event.json (ClipEvent.h)
//   Counter         GHccnnnn, GXccnnnn, GPccnnnn, GOPRnnnn, GRMNnnnn, DJI_nnnn,
//                   YDXJnnnn + .MP4: no date in the name (the scan takes the
//                   container's creation time), type normal
// Letters of the layout are matched exactly; the extension without regard to case.
#include "FileData.h"

#include <functional>
#include <string>
#include <vector>

namespace vistrak {

enum class TNameFamily { None, DatedSequence, TypeLetters, PrefixedCounter, RecPrefix, DashedChannels, Counter };

using TNameChannel = TChannelName;

struct TNameMatch {
    TNameFamily family = TNameFamily::None;
    TNameChannel channel = TNameChannel::Front;
    int typeTag = 0;       // kTagType... of NamingRules.h
    std::string dateTime;  // "yyyy-MM-dd hh:nn:ss"; empty for counter names
    // Where the channel mark stands in the name (the partner names replace it).
    size_t markPos = 0;
    size_t markLen = 0;

    explicit operator bool() const { return family != TNameFamily::None; }
};

// The profile a file name (with its extension) follows, with the type decided by
// the name or, where the layout says so, by `folder` (the path holding the file,
// with its trailing separator). A name no profile accepts gives family None.
TNameMatch MatchNameProfile(const std::string& fileName, const std::string& folder);

// True when some profile accepts the name (whatever its folder).
bool IsOtherCameraName(const std::string& fileName);

// The name of the same recording's file of another channel: the front's rear or
// interior, a rear's or side channel's front. Empty when the layout has no such channel.
std::string PartnerName(const std::string& fileName, const TNameMatch& match, TNameChannel channel);

// The channels a recording of the family may hold beside its front and rear, in
// channel order (none for a family of one or two channels).
std::vector<TChannelName> ExtraChannelsOf(TNameFamily family);

// Folders to look for a partner file in, the file's own folder first: for a folder
// whose last part is Front, its siblings Back and Rear (and the other way round),
// in the same letter case.
std::vector<std::string> PartnerFolders(const std::string& folder, TNameChannel partner);

// The rear file of a front file `path` named by a profile, found as the scan finds
// it (PartnerFolders, `exists` tells which files there are); empty when the name
// is no profile's front or no rear exists.
std::string OtherCameraRearFile(const std::string& path, const std::function<bool(const std::string&)>& exists);

// The files of the other channels of the set (ExtraChannelsOf) of a front file
// `path` named by a profile, in channel order, as they are in its folder.
std::vector<TChannelFile> OtherCameraExtraFiles(const std::string& path,
                                                const std::function<bool(const std::string&)>& exists);

// The display name of a profile's file: the name without its extension.
std::string ProfileDisplayName(const std::string& fileName);

// Short name of a family ("DatedSequence" ...), for messages and tests.
const char* FamilyName(TNameFamily family);

}  // namespace vistrak
