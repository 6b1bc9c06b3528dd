#include "TelemetryReaders.h"

#include <cctype>
#include <stdexcept>

namespace vistrak {

TContainer ContainerOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return TContainer::Unknown;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".AVI") return TContainer::Avi;
    if (ext == ".MOV") return TContainer::Mov;
    if (ext == ".MP4") return TContainer::Mp4;
    return TContainer::Unknown;
}

bool ReadTelemetryByExtension(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    switch (ContainerOf(FileName)) {
    case TContainer::Avi: return ReadAviTelemetry(FileName, rec, env);
    case TContainer::Mov: return ReadMovTelemetry(FileName, rec, env);
    case TContainer::Mp4: return ReadMp4Telemetry(FileName, rec, env);
    case TContainer::Unknown: break;
    }
    throw std::invalid_argument("not a recording with telemetry: " + FileName);
}

} // namespace vistrak
