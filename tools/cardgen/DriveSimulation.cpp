/*
 * Simulates the whole drive up front and then answers lookups from the stored result. The
 * constructor steps through time in units of kStep, picks an acceleration, integrates it to speed
 * and then distance, and asks the route helpers where that distance lies on a closed loop. Each
 * step depends on the speed, distance and heading left by the one before, so the states must be
 * computed in order. At only picks the nearest stored state, so lookups may come in any order.
 */
#include "DriveSimulation.h"

#include <algorithm>
#include <cmath>

namespace vistrak::cardgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6371000.0;
constexpr double kG = 9.80665;

struct LatLon {
    double lat, lon;
};

// A road through Seoul: long straights joined by gentle bends.
const LatLon kRoute[] = {
    {37.497942, 127.027621}, {37.504500, 127.024300}, {37.511200, 127.021600}, {37.516300, 127.019800},
    {37.520900, 127.022900}, {37.524800, 127.028300}, {37.527400, 127.035900}, {37.526100, 127.043800},
    {37.522600, 127.050500}, {37.517400, 127.055900}, {37.511300, 127.059600}, {37.505100, 127.060800},
    {37.499500, 127.056200}, {37.496100, 127.048900}, {37.495300, 127.040100}, {37.496400, 127.032700},
};

double Radians(double d) { return d * kPi / 180.0; }

// Flat-map distance in metres: the longitude difference is shrunk by the cosine of the mean
// latitude. This holds for short legs like those of the route, not for long distances.
double Distance(const LatLon& a, const LatLon& b)
{
    const double dLat = Radians(b.lat - a.lat);
    const double dLon = Radians(b.lon - a.lon) * std::cos(Radians((a.lat + b.lat) / 2));
    return kEarthRadius * std::sqrt(dLat * dLat + dLon * dLon);
}

// The east part goes first into atan2, so 0 is north and angles grow clockwise; due west comes out
// as -90 and is returned as 270.
double Bearing(const LatLon& a, const LatLon& b)
{
    const double dLat = Radians(b.lat - a.lat);
    const double dLon = Radians(b.lon - a.lon) * std::cos(Radians((a.lat + b.lat) / 2));
    const double deg = std::atan2(dLon, dLat) * 180.0 / kPi;
    return deg < 0 ? deg + 360 : deg;
}

// Position and heading at distance s along the closed route.
void AlongRoute(const std::vector<LatLon>& route, double s, LatLon& where, double& heading)
{
    const size_t n = route.size();
    double total = 0;
    for (size_t i = 0; i < n; ++i) total += Distance(route[i], route[(i + 1) % n]);
    // Whole laps are dropped here, so the walk below ends within about one lap.
    s = std::fmod(s, total);
    for (size_t i = 0;; i = (i + 1) % n) {
        const LatLon& a = route[i];
        const LatLon& b = route[(i + 1) % n];
        const double len = Distance(a, b);
        if (s <= len) {
            const double f = len > 0 ? s / len : 0;
            where = {a.lat + (b.lat - a.lat) * f, a.lon + (b.lon - a.lon) * f};
            heading = Bearing(a, b);
            return;
        }
        s -= len;
    }
}

// Signed shortest turn from b to a: for 10 and 350 the raw -340 becomes 20, a right turn across
// north.
double AngleDiff(double a, double b)
{
    double d = a - b;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

}  // namespace

double DefaultDriveStartLat() { return kRoute[0].lat; }
double DefaultDriveStartLon() { return kRoute[0].lon; }

TDriveSimulation::TDriveSimulation(double totalSeconds, double brakeAtSeconds)
    : TDriveSimulation(totalSeconds, brakeAtSeconds, kRoute[0].lat, kRoute[0].lon)
{
}

TDriveSimulation::TDriveSimulation(double totalSeconds, double brakeAtSeconds, double startLat, double startLon)
    : m_brakeAt(brakeAtSeconds)
{
    // The road moved as a whole (the offsets are exactly 0 for its own start).
    const double dLat = startLat - kRoute[0].lat, dLon = startLon - kRoute[0].lon;
    std::vector<LatLon> route;
    for (const LatLon& p : kRoute) route.push_back({p.lat + dLat, p.lon + dLon});
    // The two extra states cover the end of the drive: 10 s gives 202 states, the last at 10.05 s.
    // A negative length still gives two, so At has a state to return.
    const size_t count = static_cast<size_t>(std::max(0.0, totalSeconds) / kStep) + 2;
    m_states.resize(count);
    double v = 0;  // m/s
    double s = 0;  // metres along the route
    double stoppedUntil = -1;
    bool braking = false;
    double prevHeading = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * kStep;
        // Target speed: about 50 km/h, slowly varying.
        const double target = (14.0 + 3.0 * std::sin(2 * kPi * t / 47.0) + 1.5 * std::sin(2 * kPi * t / 13.0));
        double acc;
        // stoppedUntil stays negative until the stop is complete, so the braking happens once.
        if (brakeAtSeconds >= 0 && t >= brakeAtSeconds && stoppedUntil < 0) braking = true;
        if (braking) {
            acc = -8.0;  // about 0.8 G: an emergency stop
            if (v + acc * kStep <= 0) {
                // The last braking step is weakened to end at zero speed: at 0.3 m/s, -8 would
                // overshoot, so -6 is used.
                acc = -v / kStep;
                braking = false;
                stoppedUntil = t + 3.0;
            }
        } else if (t < stoppedUntil) {
            acc = 0;
        } else {
            // From standstill with a target of 14 m/s, 8.4 is cut to 1.8 m/s².
            acc = std::clamp((target - v) * 0.6, -2.0, 1.8);
        }
        v = std::max(0.0, v + acc * kStep);
        s += v * kStep;

        TDriveState& st = m_states[i];
        LatLon where;
        double heading;
        AlongRoute(route, s, where, heading);
        // Smooth the heading over the bends (about 3 s of turning at a corner).
        if (i > 0) heading = prevHeading + AngleDiff(heading, prevHeading) * std::min(1.0, kStep * (0.4 + v * 0.02));
        heading = std::fmod(heading + 360.0, 360.0);
        // Needs the previous heading, so it comes before prevHeading is updated. AngleDiff keeps a
        // crossing of north from showing as a huge turn.
        const double turnRate = i > 0 ? Radians(AngleDiff(heading, prevHeading)) / kStep : 0;
        prevHeading = heading;

        st.dLat = where.lat;
        st.dLon = where.lon;
        st.dAltitude = 32.0 + 6.0 * std::sin(s / 900.0);
        st.dSpeedKmh = v * 3.6;
        st.dHeadingDeg = heading;
        st.dAccLongG = acc / kG;
        st.dAccLatG = v * turnRate / kG;
        // The bumps fade below 10 m/s; a standing car reads exactly 1 G.
        st.dAccUpG = 1.0 + 0.04 * std::sin(t * 7.3) * std::min(1.0, v / 10.0);
    }
}

const TDriveState& TDriveSimulation::At(double t) const
{
    const double clamped = std::clamp(t, 0.0, static_cast<double>(m_states.size() - 1) * kStep);
    return m_states[static_cast<size_t>(std::lround(clamped / kStep))];
}

}  // namespace vistrak::cardgen
