#pragma once
// Text forms of one recording's telemetry for `vistrak-cli telemetry`.
#include "FileData.h"

#include <string>

namespace vistrak::cli {

struct TTelemetryReport {
    std::string file;
    bool result = false;  // what the reader returned
    const TFileData* rec = nullptr;
    int sensorCount = 0;  // gintSensorCount after the reading
};

// JSON lists every GPS sample, the empty ones (a record that could not be
// decoded, IsEmptyFix) included, so that the n-th stays the n-th second; CSV,
// GPX and KML hold fixes only and leave the empty samples out.
std::string TelemetryJson(const TTelemetryReport& r);
std::string TelemetryCsv(const TTelemetryReport& r);
std::string TelemetryGpx(const TTelemetryReport& r);  // GPX 1.1
std::string TelemetryKml(const TTelemetryReport& r);  // KML 2.2 with a gx:Track

} // namespace vistrak::cli
