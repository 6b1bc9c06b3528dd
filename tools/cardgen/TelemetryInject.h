#pragma once
// Puts telemetry into finished media files where the camera keeps it, so that
// players still play them: top-level boxes after the movie header of a MOV,
// chunks at the end of an AVI's RIFF form, "freeGPS" record atoms in an MP4.
#include <string>
#include <vector>

namespace vistrak::cardgen {

// Appends the boxes "gpsa", "gps0" (the GPS records), "gsea" and "gsen" (4 bytes
// of header, then the samples) at the end of a MOV file.
bool AppendMovTelemetry(const std::string& path, const std::string& gpsRecords, const std::string& gsensorSamples,
                        std::string* error);

// Appends the chunks "gpsa", "gps0", "gsea" and "gsen" inside the last RIFF
// form of an AVI file (adjusting its size).
bool AppendAviTelemetry(const std::string& path, const std::string& gpsRecords, const std::string& gsensorSamples,
                        std::string* error);

enum class TMp4Layout {
    IndexAfterMvhd,  // record atoms after the movie header, listed by a "gps " atom right after "mvhd"
    InsideMdat,      // record atoms at the end of the media data box
};

// Adds complete "freeGPS" record atoms to an MP4 whose movie box ("moov") is the
// last top-level box and follows the media data ("mdat").
bool AddMp4Telemetry(const std::string& path, const std::vector<std::string>& recordAtoms, TMp4Layout layout,
                     std::string* error);

}  // namespace vistrak::cardgen
