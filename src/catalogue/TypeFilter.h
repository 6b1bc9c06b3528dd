#pragma once
// The list's type filter: which records each filter code lists.
#include <string>

namespace vistrak {

struct TFileData;

inline constexpr const char* kFilterAll = "ALL";
inline constexpr const char* kFilterNormal = "FILE";
inline constexpr const char* kFilterEvent = "EMER";
inline constexpr const char* kFilterManual = "MANU";
inline constexpr const char* kFilterParking = "PARK";

// True when a record with this display name and path is listed under `code`:
//   ALL  - name begins with FILE, MANU, EMER or PARK, or path contains "A.MP4";
//   FILE - name begins with FILE, or path does not contain "/RO_";
//   EMER - name begins with EMER, or path contains "/RO_";
//   MANU, PARK - name begins with that code.
// Every other code lists nothing. All tests are case-sensitive.
// A path whose file is named by another camera's layout (NameProfiles.h) instead
// is listed under ALL and under the code of the type that layout gives it.
bool IsListedUnderFilter(const std::string& fileName, const std::string& dir, const std::string& code);
bool IsListedUnderFilter(const TFileData& record, const std::string& code);

bool IsFilterCode(const std::string& code);

}  // namespace vistrak
