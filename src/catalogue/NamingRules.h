#pragma once
// The rules that turn a camera file's name and folder into the fields of its
// record: display name, date and time, type text and rear-channel file.
// Plain functions shared by the folder scan, the recording list and vistrak-cli.
#include <ctime>
#include <functional>
#include <string>

namespace vistrak {

class TTextTables;

// The path separator of the naming rules ("/RO_", "/Movie_Front/", trailing separators).
inline constexpr char kPathSep = '/';

// Text tags of the four recording types.
inline constexpr int kTagTypeNormal = 128;
inline constexpr int kTagTypeEvent = 130;
inline constexpr int kTagTypeManual = 152;
inline constexpr int kTagTypeParking = 161;

// Removes the first occurrence of `what` from `text`, letters compared without regard to case.
std::string RemoveFirstNoCase(std::string text, const std::string& what);

// Display name in a folder scan: the first ".avi", then ".mov", then "a.mp4" removed.
std::string DisplayNameForScan(const std::string& fileName);
// Display name of a single file chosen by the user: ".AVI", ".MOV", ".MP4" removed
// (so a front file ending in A.MP4 keeps its A).
std::string DisplayNameForFile(const std::string& fileName);

// "yyyy-MM-dd hh:nn:ss" of a local time.
std::string FormatDateTime(std::time_t t);

// Date and time read from the name's layout: characters 5-6 year (20yy), 7-8 month,
// 9-10 day, 11 any separator, 12-13 hour, 14-15 minute, 16-17 second, up to the
// first ".". The layout is read the same way whatever the regional settings. A name
// that does not hold a real date and time gives fileTime (local) instead.
std::string DateTimeFromName(const std::string& fileName, std::time_t fileTime);
// The name layouts tried before the file time: first the one above, then the
// layout of the MP4 pairs, "yyyy_MMdd_hhnnss" at the start of the name (followed
// by "_" or nothing), e.g. 2024_0522_123536_001A.MP4.
// Only the layout part: empty when the name holds no valid date and time.
std::string DateTimeTextOfName(const std::string& fileName);
// Only the MP4 pair layout: empty when the name does not start with a valid one.
std::string DateTimeTextOfPairName(const std::string& fileName);

// Tag of the type text: by the first four characters (FILE/EMER/MANU/PARK), or for
// an ".MP4" name by the folder ("/RO_" gives event, any other folder normal).
// 0 when the name gives no type.
int RecordingTypeTag(const std::string& fileName, const std::string& folder);
// The type text in the current language of `texts` (empty without one).
std::string RecordingTypeText(const std::string& fileName, const std::string& folder, const TTextTables& texts);
// The tag of a type text in any of the three languages (what a scan wrote in the
// language current then), 0 when it is no type's text.
int RecordingTypeTagOfText(const std::string& text, const TTextTables& texts);

// The first ten characters of `name`, the time at characters 11-16 one second
// later (23:59:59 wraps to 00:00:00), and `suffix`. Empty when characters 11-16
// are not a valid hhnnss time.
std::string NameOneSecondLater(const std::string& name, const std::string& suffix);

// Folder of the rear channel for a front file in `folder` (with trailing separator):
// "/Movie_Front/" becomes "/Movie_Rear/", "/RO_Front/" becomes "/RO_Rear/" (this one
// wins when both occur); otherwise the front file's own folder.
std::string RearFolderFor(const std::string& folder);

// Full path of the rear file of a front "A.MP4" file with display name `displayName`
// in `folder`. Tries the next sequence number, then one and two seconds later; the
// last candidate is taken whether or not it exists.
using FileExistsFn = std::function<bool(const std::string& path)>;
std::string RearFileFor(const std::string& displayName, const std::string& folder, const FileExistsFn& fileExists);
std::string RearFileFor(const std::string& displayName, const std::string& folder);

// True when the name contains "A.MP4" (case-sensitive): a front file of a pair.
bool IsFrontMp4Name(const std::string& fileName);

// The folder part of a path, with its trailing separator (empty for a bare name).
std::string FolderOfPath(const std::string& path);

// Ensures one trailing separator.
std::string WithTrailingSep(std::string path);

}  // namespace vistrak
