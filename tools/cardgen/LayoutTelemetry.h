#pragma once
// Other cameras' telemetry layouts in ISO media boxes, written into a finished
// MP4 from a simulated drive: one fix a second and accelerations between them.
//   iso-free-gps-3gf      top-level "free" box: "sttm", "gps " NMEA text, "3gf " records
//   iso-uuid-semicircles  "uuid" box of 20-byte records in the movie box
//   iso-gps-box           top-level "GPS " box of 36-byte records before the movie box
//   iso-gpmd-track        GPMF metadata track with GPS5 and ACCL
//   iso-gpmd-track-gps9   the same with GPS9
//   iso-text-nmea         timed-text track of NMEA sentences and G-sensor lines
#include "DriveSimulation.h"
#include "TelemetryEncode.h"

#include <string>
#include <vector>

namespace vistrak::cardgen {

// The names above, in that order.
const std::vector<std::string>& TelemetryLayoutNames();

struct TLayoutWrite {
    std::string strLayout;
    double dDriveStart = 0;  // seconds into the drive
    int iSeconds = 1;
    TClock clock = 0;  // UTC at the first second
    // Hemispheres: the drive's position mirrored to the south and/or west.
    bool bSouth = false;
    bool bWest = false;
};

// Adds the layout's telemetry to the MP4 at path (movie box last). False with a
// reason for an unknown layout or a file that cannot be edited.
bool AddLayoutTelemetry(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w,
                        std::string* error);

}  // namespace vistrak::cardgen
