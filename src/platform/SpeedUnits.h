#pragma once
// Speeds in the unit the user chose: a recording stores km/h; the readout, the
// map's track, the burned-in overlay and the report show it in km/h, mi/h or
// knots (unit codes 0, 1 and 2, as the CONF SPEED setting holds them).
#include <QString>
#include <cstdint>
#include <optional>

namespace vistrak {

// Stored speeds of this value or more are shown as 0.
inline constexpr int kSpeedCap = 300;
inline constexpr double kMilesPerKm = 0.621371;
inline constexpr double kKnotsPerKm = 0.539957;

// Nearest integer, halves to even.
int64_t RoundHalfEven(double v);

// The value the speed readout shows for a stored km/h speed and a unit code
// (0 km/h, 1 mi/h, 2 knots); nothing for an unknown unit (the readout keeps its value).
std::optional<int> SpeedReadoutValue(int storedKmh, int speedUnit);
// "km/h", "mi/h" or "knots"; empty for an unknown unit.
QString SpeedUnitText(int speedUnit);

}  // namespace vistrak
