#include "IsoLayouts.h"
#include "ReaderSupport.h"
#include "TelemetryReaders.h"

#include <cctype>
#include <memory>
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

bool ReadIsoLayoutTelemetryFrom(TByteSource& src, TContainer container, TFileData& rec, const TReaderEnv& env)
{
    return detail::FinishWithComplete(
        rec,
        [&] {
            const layout::TProbe probe = layout::Probe(src);
            return probe.layout != layout::TIsoLayout::None && layout::ReadProbed(src, probe, container, rec, env);
        },
        [] {});
}

namespace {

// Reads the file's ISO box layout when it has one and marks the record complete;
// false, with the record untouched and not yet complete, when it has none (or
// cannot be opened: the camera's reader then reports that as it always did).
bool ReadIsoLayout(const std::string& FileName, TContainer container, TFileData& rec, const TReaderEnv& env)
{
    std::unique_ptr<TFileSource> src;
    try {
        src = std::make_unique<TFileSource>(FileName);
    } catch (const std::system_error&) {
        return false;
    }
    bool found = false;
    try {
        const layout::TProbe probe = layout::Probe(*src);
        if (probe.layout == layout::TIsoLayout::None) return false;
        found = layout::ReadProbed(*src, probe, container, rec, env);
    } catch (...) {
        // Once the file is open the record ends complete on every path.
        src.reset();
        rec.SetComplete();
        throw;
    }
    src.reset();
    if (found) rec.SetComplete();
    return found;
}

}  // namespace

bool ReadTelemetryByExtension(const std::string& FileName, TFileData& rec, const TReaderEnv& env)
{
    const TContainer container = ContainerOf(FileName);
    if ((container == TContainer::Mov || container == TContainer::Mp4) && ReadIsoLayout(FileName, container, rec, env))
        return true;
    switch (container) {
    case TContainer::Avi: return ReadAviTelemetry(FileName, rec, env);
    case TContainer::Mov: return ReadMovTelemetry(FileName, rec, env);
    case TContainer::Mp4: ReadMp4Telemetry(FileName, rec, env); return true;
    case TContainer::Unknown: break;
    }
    throw std::invalid_argument("not a recording with telemetry: " + FileName);
}

}  // namespace vistrak
