#include "TypeFilter.h"

#include "FileData.h"

namespace vistrak {

namespace {
bool BeginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
} // namespace

bool IsListedUnderFilter(const std::string& fileName, const std::string& dir, const std::string& code)
{
    if (code == kFilterAll)
        return BeginsWith(fileName, "FILE") || BeginsWith(fileName, "MANU") || BeginsWith(fileName, "EMER") ||
               BeginsWith(fileName, "PARK") || Contains(dir, "A.MP4");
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

} // namespace vistrak
