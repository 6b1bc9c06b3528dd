/*
 * Decides which filter codes list a recording. File names in another camera's layout are settled
 * first, by the type that layout gives them. The rest go through prefix and path tests, which can
 * place one record under several codes.
 */
#include "TypeFilter.h"

#include "FileData.h"
#include "FolderScan.h"
#include "NameProfiles.h"
#include "NamingRules.h"

namespace vistrak {

namespace {
bool BeginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A recording named by another camera's layout is listed under ALL and under the
// code of its type; *listed is left alone for every other recording.
bool OtherCameraListing(const std::string& dir, const std::string& code, bool* listed)
{
    // Despite its name, dir holds the whole path with the file name at its end; without a
    // separator, all of it is the name.
    const size_t slash = dir.rfind(kPathSep);
    const std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    // False means undecided here, and sends the caller on to the prefix tests.
    if (IsOwnCameraName(name)) return false;
    const TNameMatch m = MatchNameProfile(name, FolderOfPath(dir));
    if (!m) return false;
    // ALL and unknown codes get tag 0. The test for 0 below keeps an unknown code from matching a
    // layout type that is itself 0.
    const int tag = code == kFilterNormal    ? kTagTypeNormal
                    : code == kFilterEvent   ? kTagTypeEvent
                    : code == kFilterManual  ? kTagTypeManual
                    : code == kFilterParking ? kTagTypeParking
                                             : 0;
    *listed = code == kFilterAll || (tag != 0 && tag == m.typeTag);
    return true;
}

}  // namespace

bool IsListedUnderFilter(const std::string& fileName, const std::string& dir, const std::string& code)
{
    if (bool listed = false; OtherCameraListing(dir, code, &listed)) return listed;
    if (code == kFilterAll)
        return BeginsWith(fileName, "FILE") || BeginsWith(fileName, "MANU") || BeginsWith(fileName, "EMER") ||
               BeginsWith(fileName, "PARK") || Contains(dir, "A.MP4");
    // The codes overlap: a name beginning with EMER whose path lacks "/RO_" passes both this test
    // and the next.
    if (code == kFilterNormal) return BeginsWith(fileName, "FILE") || !Contains(dir, "/RO_");
    if (code == kFilterEvent) return BeginsWith(fileName, "EMER") || Contains(dir, "/RO_");
    if (code == kFilterManual) return BeginsWith(fileName, "MANU");
    if (code == kFilterParking) return BeginsWith(fileName, "PARK");
    return false;
}

bool IsListedUnderFilter(const TFileData& record, const std::string& code)
{
    return IsListedUnderFilter(record.FileName, record.Dir, code);
}

bool IsFilterCode(const std::string& code)
{
    return code == kFilterAll || code == kFilterNormal || code == kFilterEvent || code == kFilterManual ||
           code == kFilterParking;
}

}  // namespace vistrak
