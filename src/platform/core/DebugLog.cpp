#include "DebugLog.h"

#include <cstdio>

namespace vistrak {

bool prWriteTextDebug(const std::string& str, const std::string& sFileName)
{
    std::FILE* f = std::fopen(sFileName.c_str(), "ab");
    if (!f) return false;
    // One write per line, so lines of two threads appending at once do not mix.
    const std::string line = str + "\r\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace vistrak
