#pragma once
// Recordings that only look like the camera's to the telemetry readers: the
// container's outline, media data of random bytes (as incompressible as real
// video) and the camera's telemetry. For fuzzing seeds and reader benchmarks,
// where size matters and playing does not.
#include <cstdint>
#include <string>

namespace vistrak::cardgen {

struct TSyntheticSpec {
    std::string strContainer = "MOV";  // "AVI", "MOV" or "MP4"
    uint64_t iMediaBytes = 1 << 20;    // random media data
    int iSeconds = 60;                 // telemetry: GPS fixes, G-sensor samples per second
    uint64_t iSeed = 1;
    // MP4: the records' layout, named as the reader names it (see TCardSpec);
    // empty: the camera's own. Compact records are listed in a "gps " atom.
    std::string strMp4Layout;
};

// Writes the file; false with a reason in *error on failure. MOV and AVI carry
// their telemetry after the media data; an MP4 carries one record atom a second
// spread evenly through its media data.
bool WriteSyntheticRecording(const std::string& path, const TSyntheticSpec& params, std::string* error = nullptr);

}  // namespace vistrak::cardgen
