#include "SpeedUnits.h"

#include <cmath>

namespace vistrak {

int64_t RoundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; do not depend on that.
    const double fl = std::floor(v);
    const double diff = v - fl;
    double r;
    if (diff < 0.5) r = fl;
    else if (diff > 0.5) r = fl + 1;
    else r = (std::fmod(fl, 2.0) == 0) ? fl : fl + 1;
    return static_cast<int64_t>(r);
}

std::optional<int> SpeedReadoutValue(int storedKmh, int speedUnit)
{
    if (speedUnit < 0 || speedUnit > 2) return std::nullopt;
    if (storedKmh >= kSpeedCap) return 0;
    switch (speedUnit) {
    case 0: return storedKmh;
    case 1: return static_cast<int>(RoundHalfEven(storedKmh * kMilesPerKm));
    default: return static_cast<int>(RoundHalfEven(storedKmh * kKnotsPerKm));
    }
}

QString SpeedUnitText(int speedUnit)
{
    switch (speedUnit) {
    case 0: return QStringLiteral("km/h");
    case 1: return QStringLiteral("mi/h");
    case 2: return QStringLiteral("knots");
    default: return {};
    }
}

}  // namespace vistrak
