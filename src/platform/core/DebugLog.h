#pragma once
// The diagnostic log: plain lines, no time stamps or levels.
#include <string>

namespace vistrak {

// Appends str and a line break (CR LF) to the file, opening and closing it on
// every call. Returns false when the file cannot be opened or written; callers
// go on with their work either way.
bool prWriteTextDebug(const std::string& str, const std::string& sFileName);

inline constexpr const char* kDebugLogName = "DebugFile.txt";

}  // namespace vistrak
