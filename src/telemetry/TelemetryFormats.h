#pragma once
// Text forms of one recording's telemetry: `vistrak-cli telemetry`, the
// telemetry files the window saves and the track beside an exported clip.
#include "FileData.h"

#include <string>

namespace vistrak {

struct TTelemetryReport {
    std::string file;
    bool result = false;  // what the reader returned
    const TFileData* rec = nullptr;
    int sensorCount = 0;  // gintSensorCount after the reading
};

// JSON lists every GPS sample, the empty ones (a record that could not be
// decoded, IsEmptyFix) included, so that the n-th stays the n-th second; CSV,
// GPX, KML and GeoJSON hold fixes only and leave the empty samples out. A fix
// whose record carries no time has none in any of them: JSON "utc" null, an
// empty CSV field, no GPX <time>, no KML <when> (it is a placemark of its own,
// after the track), null among the GeoJSON times.
std::string TelemetryJson(const TTelemetryReport& r);
std::string TelemetryCsv(const TTelemetryReport& r);
std::string TelemetryGpx(const TTelemetryReport& r);  // GPX 1.1
std::string TelemetryKml(const TTelemetryReport& r);  // KML 2.2 with a gx:Track
// GeoJSON (RFC 7946): one Feature with a LineString of the fixes and, in its
// properties, the times and speeds (km/h) of the points in the same order.
std::string TelemetryGeoJson(const TTelemetryReport& r);

// The fixes of seconds [fromSec, toSec) of a recording (toSec < 0: to the end)
// put into out's GPS array: those the speed readout shows at some moment of
// the range (FixIndexAt), so the first is the one shown at fromSec.
void CopyTelemetryRange(const TFileData& rec, double fromSec, double toSec, TFileData& out);

// The text of a format by its name: "json", "csv", "gpx", "kml" or "geojson";
// empty for another name.
std::string TelemetryText(const TTelemetryReport& r, const std::string& format);

}  // namespace vistrak
