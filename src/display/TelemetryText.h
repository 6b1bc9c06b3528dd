#pragma once
// Numbers and texts of the telemetry display, computed without any window: the
// time text and GPS second of a playback position, the speed readout, the rule
// that decides whether a GPS sample goes on the map, the graph marker's place and
// the sensor value labels. The speed's unit and rounding are in SpeedUnits.h
// (platform), which the export shares.
#include "FixAtPosition.h"
#include "SpeedUnits.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace vistrak {

// The player's "no time" position.
inline constexpr int64_t kNoTimePosition = INT64_MIN;
// Subtracted from a position before its second and time text are computed (µs).
inline constexpr int64_t kTimeOffsetUs = kFixOffsetUs;
// Graph-point counts per label unit.
inline constexpr int kGScale = 16;

// Clock of a playback position after the half-second offset.
struct TPositionClock {
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t second = 0;  // second of the minute
    int64_t millis = 0;
    int64_t elapsed = 0;  // whole seconds since the start: picks the GPS sample
};

// Splits APTS - 0.5 s into hours, minutes, second of the minute and milliseconds
// (truncating toward zero). A position below half a second gives 00:00:00.000.
TPositionClock PositionClock(int64_t apts);

// "hh:mm:ss.zzz" of a position; "N/A" for the no-time value.
QString PositionTimeText(int64_t apts);
// "hh:mm:ss.zzz" of the position itself (no offset), as the time label shows it
// beside the timeline; a negative or no-time position reads 00:00:00.000.
QString TimeLabelText(int64_t apts);

// True when the front file's extension (in upper case) is one whose telemetry is shown.
bool HasTelemetryExtension(const QString& frontFile);
// True for a front file whose extension in upper case is ".MP4".
bool IsMP4File(const QString& frontFile);

// Three digits with leading zeros, as the LED readout shows numbers.
QString SpeedReadoutText(int value);

// Whether a GPS sample goes on the map: inside the valid ranges and off the
// configured default latitude and longitude.
bool IsMapPosition(double lat, double lon, double defaultLat, double defaultLon);

// Left of the marker line for timeline position P of a timeline with maximum Max,
// under a graph image of width imageWidth standing at left 15 (position 0 on the
// graph's left axis, Max on its right axis). A timeline without length gives the
// left axis.
int MarkerLeft(int64_t position, int64_t max, int imageWidth = 565);

// Index of the graph point shown for position P, or nothing when it lies at or
// beyond the last point (or the timeline has no length).
std::optional<int> GraphPointIndex(int64_t position, int64_t max, int pointCount);

// Label text of a graph value: v / 16 in g written as "0.000" (at least one
// digit before the given decimal separator, three after, halves away from
// zero, "-" before a negative value).
QString GValueLabelText(int32_t value, QChar decimalPoint);

}  // namespace vistrak
