#pragma once
// A track for the map page: points with their speed and an opaque index each,
// the speed colours with their legend in the chosen unit, event markers, the
// scripts that hand them to the page, and the nearest point to a clicked place.
#include <QString>
#include <QVector>
#include <optional>

namespace vistrak {

struct TMapTrackPoint {
    double lat = 0;  // decimal degrees
    double lon = 0;
    double speedKmh = 0;  // speed at this point
    int index = 0;        // the caller's own number for the point (reported back on a click)
};

struct TMapEventMarker {
    double lat = 0;
    double lon = 0;
    QString label;  // shown as the marker's tooltip
    bool operator==(const TMapEventMarker&) const = default;
};

// One colour band of the speed legend: speeds below `upTo` (in the chosen unit;
// the last band has no upper end) are drawn in `colour`.
struct TSpeedBand {
    double upTo = 0;
    QString colour;  // "#rrggbb"
};

// The five bands of a speed unit (0 km/h, 1 mi/h, 2 knots; others as km/h), in
// steps that read well in that unit: 30 km/h, 20 mi/h, 15 knots.
QVector<TSpeedBand> SpeedBands(int speedUnit);
// The colour of a speed given in km/h, banded in the chosen unit.
QString SpeedColour(double speedKmh, int speedUnit);
// The legend's line for band i: "0-30", "30-60", ..., "120+" in the unit's numbers.
QString SpeedBandLabel(const QVector<TSpeedBand>& bands, int i);

// "setTrack(points, legend)": the points as [lat, lon, colour, index] and the
// legend with its title, unit and bands. An empty track clears the page's.
QString SetTrackScript(const QVector<TMapTrackPoint>& points, int speedUnit, const QString& legendTitle);
// "setEvents([[lat, lon, label], ...])".
QString SetEventsScript(const QVector<TMapEventMarker>& markers);
// "setPosition(lat, lon)".
QString SetPositionScript(double lat, double lon);

// The position in `points` of the point nearest to (lat, lon), by distance on the
// ground; nothing for an empty track.
std::optional<int> NearestTrackPoint(const QVector<TMapTrackPoint>& points, double lat, double lon);

// The page reports a click on the track as a console line of this form:
// "vistrak:track-click LAT LON". Returns the place, or nothing for other lines.
inline constexpr const char* kTrackClickPrefix = "vistrak:track-click ";
std::optional<std::pair<double, double>> ParseTrackClick(const QString& line);

}  // namespace vistrak
