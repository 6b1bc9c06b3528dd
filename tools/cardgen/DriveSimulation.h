#pragma once
// A simulated drive for the sample recordings: a car on a plausible city road,
// speed changing smoothly around 50 km/h, with one hard-braking stop. Gives the
// position, speed, heading and accelerations at any time of the drive.
#include <cstdint>
#include <vector>

namespace vistrak::cardgen {

struct TDriveState {
    double dLat = 0, dLon = 0;  // decimal degrees
    double dAltitude = 0;       // metres
    double dSpeedKmh = 0;
    double dHeadingDeg = 0;  // 0 north, clockwise
    double dAccLongG = 0;    // forward acceleration, G (braking negative)
    double dAccLatG = 0;     // sideways acceleration, G (left turn negative)
    double dAccUpG = 1;      // vertical, G (gravity plus road bumps)
};

// Where the drive starts when no other start is given (decimal degrees).
double DefaultDriveStartLat();
double DefaultDriveStartLon();

class TDriveSimulation {
public:
    static constexpr double kStep = 0.05;  // seconds between simulated states

    // A drive of totalSeconds; the hard braking begins at brakeAtSeconds
    // (negative: none).
    TDriveSimulation(double totalSeconds, double brakeAtSeconds);
    // The same drive on the road moved so that it starts at startLat, startLon
    // (decimal degrees).
    TDriveSimulation(double totalSeconds, double brakeAtSeconds, double startLat, double startLon);

    // The state at time t (clamped to the drive).
    const TDriveState& At(double t) const;
    double BrakeAt() const { return m_brakeAt; }

private:
    std::vector<TDriveState> m_states;
    double m_brakeAt;
};

}  // namespace vistrak::cardgen
