/*
 * Writes one recording's telemetry as JSON, CSV, GPX, KML or GeoJSON text, and copies the fixes of
 * a time range into another record. JSON walks the raw GPS array, while the other four writers
 * take their fixes from TrackFixes, which drops the empty samples. All of them share the helpers
 * for numbers, times and escaping, so a change there shows in several formats at once. The writers
 * dereference the report's rec without a test, so the caller must set it.
 */
#include "TelemetryFormats.h"

#include "FieldDecoding.h"
#include "FixAtPosition.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace vistrak {

namespace {

// Six decimals with the trailing zeros cut: 12.500000 becomes "12.5". The cut stops at the point,
// so 100.000000 gives "100" and keeps its own zeros.
std::string Num(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is trimmed to "-0"; it is
    // written as plain zero.
    return s == "-0" ? "0" : s;
}

// JSON and XML are UTF-8: a name whose bytes are not shows U+FFFD for them.
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    // Unsigned, so that the bytes of a multi-byte UTF-8 character, 0x80 and up, are not taken for
    // control characters by the test below 0x20.
    for (unsigned char c : ValidUtf8(s)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A time as a JSON string, or null when there is none.
std::string JsonTime(const std::optional<std::string>& t) { return t ? JsonString(*t) : "null"; }

// Escapes for element text and double-quoted attributes. The apostrophe stays as it is, so the
// result must not go into a single-quoted attribute.
std::string Xml(const std::string& s)
{
    std::string out;
    for (char c : ValidUtf8(s)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A path without a slash comes back whole; one that ends in a slash gives an empty name.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ISO 8601 time of a fix; nothing when the record carries no time.
std::optional<std::string> IsoTime(const TGPSDATA& g)
{
    // The text must have its date in the ten characters YYYY-MM-DD, since index 10, the separator
    // after it, is overwritten with the "T".
    std::optional<std::string> t = FixTime(g);
    if (!t) return std::nullopt;
    (*t)[10] = 'T';
    return *t + "Z";
}

// The fixes of a track or table: the empty samples, which only keep a second's
// place, are left out (a point at 0,0 would be a false fix).
std::vector<TGPSDATA> TrackFixes(const TFileData& rec)
{
    // The order is kept but the index is not: once an empty sample is dropped, the n-th entry is
    // no longer the n-th second.
    std::vector<TGPSDATA> out;
    out.reserve(rec.arrGPSDATA.size());
    for (const TGPSDATA& g : rec.arrGPSDATA)
        if (!IsEmptyFix(g)) out.push_back(g);
    return out;
}

// Two samples give [[1,2,3],[4,5,6]], and an empty vector gives [], so the JSON stays well formed
// without a sensor.
std::string Triples(const std::vector<TGSensorData>& v)
{
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ",";
        // Appended piece by piece: a chain of temporaries trips a false -Wrestrict in GCC 12 at -O3.
        out += '[';
        out += std::to_string(v[i].x);
        out += ',';
        out += std::to_string(v[i].y);
        out += ',';
        out += std::to_string(v[i].z);
        out += ']';
    }
    return out + "]";
}

}  // namespace

std::string TelemetryJson(const TTelemetryReport& r)
{
    const TFileData& rec = *r.rec;
    // The complete flag is reported as it stands at this moment; nothing here waits for a reader
    // to finish.
    std::string out = "{\"file\":" + JsonString(r.file) + ",\"result\":" + (r.result ? "true" : "false") +
                      ",\"complete\":" + (rec.IsComplete() ? "true" : "false") +
                      ",\"sensorCount\":" + std::to_string(r.sensorCount) + ",\"layout\":" + JsonString(rec.sLayout) +
                      ",\"gps\":[";
    for (size_t i = 0; i < rec.arrGPSDATA.size(); ++i) {
        const TGPSDATA& g = rec.arrGPSDATA[i];
        if (i) out += ",";
        out += "{\"lat\":" + Num(g.dwLat) + ",\"lon\":" + Num(g.dwLon) + ",\"alt\":" + Num(g.lAltitude) +
               ",\"speed\":" + std::to_string(g.usSpeed) + ",\"utc\":" + JsonTime(FixTime(g)) +
               ",\"direction\":" + std::to_string(g.byDirection) + ",\"valid\":" + std::to_string(g.byValid) +
               ",\"version\":" + std::to_string(g.byVersion) + ",\"reserved\":" + std::to_string(g.byReserved) +
               ",\"year\":" + std::to_string(g.wYear) + ",\"month\":" + std::to_string(g.wMonth) +
               ",\"day\":" + std::to_string(g.wDay) + ",\"hour\":" + std::to_string(g.wHour) +
               ",\"minute\":" + std::to_string(g.wMinute) + ",\"second\":" + std::to_string(g.wSecond) + "}";
    }
    out += "],\"gsensor\":" + Triples(rec.arrGSENDATA) + ",\"graph\":" + Triples(rec.arrGSENGraph) + "}\n";
    return out;
}

std::string TelemetryCsv(const TTelemetryReport& r)
{
    // The columns are tied to the rows below by order alone, so a new field must go into both at
    // the same place.
    std::string out = "lat,lon,alt,speed,utc,direction,valid,version,reserved,year,month,day,hour,minute,second\n";
    for (const TGPSDATA& g : TrackFixes(*r.rec)) {
        // A missing time leaves an empty field between two commas, which keeps the later columns
        // in place.
        out += Num(g.dwLat) + "," + Num(g.dwLon) + "," + Num(g.lAltitude) + "," + std::to_string(g.usSpeed) + "," +
               FixTime(g).value_or("") + "," + std::to_string(g.byDirection) + "," + std::to_string(g.byValid) + "," +
               std::to_string(g.byVersion) + "," + std::to_string(g.byReserved) + "," + std::to_string(g.wYear) + "," +
               std::to_string(g.wMonth) + "," + std::to_string(g.wDay) + "," + std::to_string(g.wHour) + "," +
               std::to_string(g.wMinute) + "," + std::to_string(g.wSecond) + "\n";
    }
    return out;
}

std::string TelemetryGpx(const TTelemetryReport& r)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"vistrak-cli\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                      "xmlns:vt=\"urn:vistrak:telemetry\">\n"
                      "  <trk>\n    <name>" +
                      Xml(BaseName(r.file)) + "</name>\n    <trkseg>\n";
    for (const TGPSDATA& g : TrackFixes(*r.rec)) {
        out += "      <trkpt lat=\"" + Num(g.dwLat) + "\" lon=\"" + Num(g.dwLon) + "\">";
        if (g.wYear == 0) out += "<ele>" + Num(g.lAltitude) + "</ele>";
        // GPX 1.1 fixes the order of a point's children: ele, then time, with extensions last.
        if (const auto t = IsoTime(g)) out += "<time>" + *t + "</time>";
        // A GPX 1.1 track point has no speed element of its own, hence the vt namespace declared
        // on the root.
        out += "<extensions><vt:speedKmh>" + std::to_string(g.usSpeed) + "</vt:speedKmh></extensions></trkpt>\n";
    }
    out += "    </trkseg>\n  </trk>\n</gpx>\n";
    return out;
}

std::string TelemetryKml(const TTelemetryReport& r)
{
    // The track pairs each position with its time, so it holds the fixes that
    // carry one; a fix without a time follows as a placemark of its own, with
    // its speed and no time.
    std::vector<TGPSDATA> gps, untimed;
    for (const TGPSDATA& g : TrackFixes(*r.rec)) (g.bTimed ? gps : untimed).push_back(g);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
                      "  <Document>\n    <name>" +
                      Xml(BaseName(r.file)) +
                      "</name>\n"
                      "    <Schema id=\"telemetry\">\n"
                      "      <gx:SimpleArrayField name=\"speed\" type=\"int\"><displayName>Speed (km/h)</displayName>"
                      "</gx:SimpleArrayField>\n    </Schema>\n"
                      "    <Placemark>\n      <name>" +
                      Xml(BaseName(r.file)) + "</name>\n      <gx:Track>\n";
    // The dereference relies on FixTime giving a time for each fix whose bTimed is set.
    for (const TGPSDATA& g : gps) out += "        <when>" + *IsoTime(g) + "</when>\n";
    // A gx:Track matches its n-th when, coord and speed value by position, so the three loops must
    // walk the same vector in the same order. Longitude comes first, separated by spaces here but
    // by commas in the Point below.
    for (const TGPSDATA& g : gps)
        out += "        <gx:coord>" + Num(g.dwLon) + " " + Num(g.dwLat) + " " + Num(g.lAltitude) + "</gx:coord>\n";
    // "#telemetry" and "speed" refer to the Schema id and field name written above; rename them
    // together.
    out += "        <ExtendedData>\n          <SchemaData schemaUrl=\"#telemetry\">\n"
           "            <gx:SimpleArrayData name=\"speed\">\n";
    for (const TGPSDATA& g : gps) out += "              <gx:value>" + std::to_string(g.usSpeed) + "</gx:value>\n";
    out += "            </gx:SimpleArrayData>\n          </SchemaData>\n        </ExtendedData>\n"
           "      </gx:Track>\n    </Placemark>\n";
    for (const TGPSDATA& g : untimed)
        out += "    <Placemark>\n      <name>" + Xml(BaseName(r.file)) +
               " (no time)</name>\n"
               "      <ExtendedData><Data name=\"speed\"><value>" +
               std::to_string(g.usSpeed) +
               "</value></Data></ExtendedData>\n"
               "      <Point><coordinates>" +
               Num(g.dwLon) + "," + Num(g.dwLat) + "," + Num(g.lAltitude) +
               "</coordinates></Point>\n    </Placemark>\n";
    out += "  </Document>\n</kml>\n";
    return out;
}

}  // namespace vistrak

namespace vistrak {

std::string TelemetryGeoJson(const TTelemetryReport& r)
{
    const std::vector<TGPSDATA> gps = TrackFixes(*r.rec);
    // Three lists built in step: entry n of times and speeds belongs to coordinate n, so each pass
    // must add to all three.
    std::string coords, times, speeds;
    for (size_t i = 0; i < gps.size(); ++i) {
        const TGPSDATA& g = gps[i];
        if (i) {
            coords += ",";
            times += ",";
            speeds += ",";
        }
        coords += "[" + Num(g.dwLon) + "," + Num(g.dwLat) + "," + Num(g.lAltitude) + "]";
        // A fix without a time adds null instead of being skipped, or the later times would shift
        // to the wrong points.
        times += JsonTime(IsoTime(g));
        speeds += std::to_string(g.usSpeed);
    }
    return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
           "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[" +
           coords +
           "]},"
           "\"properties\":{\"name\":" +
           JsonString(BaseName(r.file)) + ",\"times\":[" + times + "],\"speedKmh\":[" + speeds + "]}}]}\n";
}

void CopyTelemetryRange(const TFileData& rec, double fromSec, double toSec, TFileData& out)
{
    out.Dir = rec.Dir;
    // out must not be the same object as rec, as this would empty the source. Only Dir and the GPS
    // array are set; whatever else out holds stays.
    out.arrGPSDATA.clear();
    const auto& gps = rec.arrGPSDATA;
    // A fix belongs to the range when the time the readout shows it overlaps
    // the range: from the fix shown at its start to the one shown just before its end.
    const int64_t fromUs = std::llround(std::max(0.0, fromSec) * 1e6);
    // Whole microseconds make the comparisons exact; -1 stands for "to the end".
    const int64_t toUs = toSec < 0 ? -1 : std::llround(toSec * 1e6);
    // An empty or reversed range ends here with Dir copied and no fixes.
    if (toUs >= 0 && toUs <= fromUs) return;
    // The end is exclusive: for toSec 5 the last moment looked up is 4999999 µs. The test above
    // ensures that toUs - 1 is not negative.
    const int64_t last = toUs < 0 ? static_cast<int64_t>(gps.size()) - 1 : FixIndexAt(toUs - 1);
    // FixIndexAt is given only a time, not the array, so the size test stops a range that runs
    // past the last fix.
    for (int64_t k = FixIndexAt(fromUs); k <= last && k < static_cast<int64_t>(gps.size()); ++k)
        out.arrGPSDATA.push_back(gps[static_cast<size_t>(k)]);
}

// Names must match exactly, in lower case. Each writer emits at least its header or frame, so an
// empty result means an unknown format and not a recording without fixes.
std::string TelemetryText(const TTelemetryReport& r, const std::string& format)
{
    if (format == "json") return TelemetryJson(r);
    if (format == "csv") return TelemetryCsv(r);
    if (format == "gpx") return TelemetryGpx(r);
    if (format == "kml") return TelemetryKml(r);
    if (format == "geojson") return TelemetryGeoJson(r);
    return {};
}

}  // namespace vistrak
