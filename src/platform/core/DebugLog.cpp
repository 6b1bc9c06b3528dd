#include "DebugLog.h"

#include <cstdio>

namespace vistrak {

bool prWriteTextDebug(const std::string& str, const std::string& sFileName)
{
    std::FILE* f = std::fopen(sFileName.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(str.data(), 1, str.size(), f) == str.size();
    ok = std::fwrite("\r\n", 1, 2, f) == 2 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace vistrak
