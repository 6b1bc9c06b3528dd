/*
 * Turns track data into script calls for the map page and turns the page's click lines back into a
 * track position. Both the line colours and the legend come from one band table, so they agree for
 * a given speed unit. On the way back, a console line is parsed into a place, and the nearest
 * point is then searched in the caller's own track. Nothing is stored here between calls.
 */
#include "MapTrack.h"

#include "MapPage.h"
#include "TelemetryText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vistrak {

namespace {

// Green to red, slow to fast.
const char* const kBandColours[] = {"#2e9e44", "#9cc43a", "#f2c230", "#f07f22", "#d7301f"};
// Must equal the number of colours above, since SpeedBands indexes that array up to this count.
constexpr int kBandCount = 5;

double BandStep(int speedUnit)
{
    switch (speedUnit) {
    case 1: return 20;
    case 2: return 15;
    default: return 30;
    }
}

// Must treat unit numbers as BandStep does, or speeds would be compared with limits of another
// unit.
double InUnit(double kmh, int speedUnit)
{
    switch (speedUnit) {
    case 1: return kmh * kMilesPerKm;
    case 2: return kmh * kKnotsPerKm;
    default: return kmh;
    }
}

QString NumberText(double v) { return QString::number(v, 'g', 12); }

}  // namespace

QVector<TSpeedBand> SpeedBands(int speedUnit)
{
    QVector<TSpeedBand> bands;
    const double step = BandStep(speedUnit);
    // Upper limits are multiples of the step: 20, 40, 60, 80 and infinity for unit 1.
    for (int i = 0; i < kBandCount; ++i)
        bands.append({i + 1 < kBandCount ? step * (i + 1) : std::numeric_limits<double>::infinity(),
                      QString::fromLatin1(kBandColours[i])});
    return bands;
}

QString SpeedColour(double speedKmh, int speedUnit)
{
    const double speed = InUnit(speedKmh, speedUnit);
    const QVector<TSpeedBand> bands = SpeedBands(speedUnit);
    // A limit belongs to the band above it: 30 km/h in unit 0 fails 30 < 30 and takes the second
    // colour.
    for (const TSpeedBand& b : bands)
        if (speed < b.upTo) return b.colour;
    // Reached for NaN or infinity, which are below no limit.
    return bands.back().colour;
}

QString SpeedBandLabel(const QVector<TSpeedBand>& bands, int i)
{
    if (i < 0 || i >= bands.size()) return {};
    const double from = i == 0 ? 0 : bands[i - 1].upTo;
    if (std::isinf(bands[i].upTo)) return NumberText(from) + QLatin1Char('+');
    return NumberText(from) + QStringLiteral("-") + NumberText(bands[i].upTo);
}

QString SetTrackScript(const QVector<TMapTrackPoint>& points, int speedUnit, const QString& legendTitle)
{
    QStringList rows;
    rows.reserve(points.size());
    for (const TMapTrackPoint& p : points)
        rows << QStringLiteral("[%1,%2,'%3',%4]")
                    .arg(MapNumberText(p.lat), MapNumberText(p.lon), SpeedColour(p.speedKmh, speedUnit))
                    .arg(p.index);
    const QVector<TSpeedBand> bands = SpeedBands(speedUnit);
    QJsonArray legendBands;
    for (int i = 0; i < bands.size(); ++i)
        legendBands.append(QJsonObject{{"colour", bands[i].colour}, {"label", SpeedBandLabel(bands, i)}});
    // An unknown unit has bands in km/h, so its legend falls back to unit 0 too.
    const QString unit = SpeedUnitText(speedUnit).isEmpty() ? SpeedUnitText(0) : SpeedUnitText(speedUnit);
    // Rows and legend later go in through a single arg call, so a "%1" inside the title is not
    // taken for a placeholder.
    const QJsonObject legend{{"title", legendTitle}, {"unit", unit}, {"bands", legendBands}};
    // JSON text is a valid script literal: the title cannot end the call.
    return QStringLiteral("setTrack([%1],%2)")
        .arg(rows.join(QLatin1Char(',')), QString::fromUtf8(QJsonDocument(legend).toJson(QJsonDocument::Compact)));
}

QString SetEventsScript(const QVector<TMapEventMarker>& markers)
{
    QJsonArray rows;
    // JSON escapes quotes in a label, which keeps them inside its string.
    for (const TMapEventMarker& m : markers) rows.append(QJsonArray{m.lat, m.lon, m.label});
    return QStringLiteral("setEvents(%1)").arg(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

QString SetPositionScript(double lat, double lon)
{
    return QStringLiteral("setPosition(%1, %2)").arg(MapNumberText(lat), MapNumberText(lon));
}

std::optional<int> NearestTrackPoint(const QVector<TMapTrackPoint>& points, double lat, double lon)
{
    // Over the few kilometres of a track, an equirectangular projection is exact enough.
    constexpr double kRad = M_PI / 180.0;
    // Degrees of longitude shrink with latitude: at 60 degrees, one counts as half a degree of
    // latitude.
    const double scale = std::cos(lat * kRad);
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < points.size(); ++i) {
        const double dy = points[i].lat - lat;
        const double dx = (points[i].lon - lon) * scale;
        const double d = dx * dx + dy * dy;
        // Squared distances suffice for comparing. On a tie the earlier point stays, and a point
        // with a NaN coordinate is never chosen.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::optional<std::pair<double, double>> ParseTrackClick(const QString& line)
{
    if (!line.startsWith(QLatin1String(kTrackClickPrefix))) return std::nullopt;
    const QStringList parts = line.mid(int(qstrlen(kTrackClickPrefix))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2) return std::nullopt;
    bool okLat = false, okLon = false;
    const double lat = parts[0].toDouble(&okLat);
    const double lon = parts[1].toDouble(&okLon);
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
    return std::make_pair(lat, lon);
}

}  // namespace vistrak
