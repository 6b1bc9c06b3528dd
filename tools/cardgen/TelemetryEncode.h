#pragma once
// The camera's telemetry payloads, encoded from a simulated drive: the 32-byte
// GPS records and 3-byte G-sensor samples of MOV and AVI recordings, and the
// "freeGPS" record atoms of MP4 recordings.
#include "DriveSimulation.h"

#include <cstdint>
#include <string>

namespace vistrak::cardgen {

// Counts per G of the samples.
constexpr int kMovAviCountsPerG = 16;
constexpr int kMp4CountsPerG = 1000;
constexpr int kMovAviSamplesPerSecond = 10;
constexpr int kMp4SamplesPerRecord = 5;
// Size of one MP4 record atom, as the camera writes them.
constexpr uint32_t kFreeGpsAtomSize = 0x8000;

// Wall-clock time of a fix, as UTC seconds since 1970 (no time zone applied).
using TClock = int64_t;

// The 32-byte record of the drive's state at time t, stamped with clock.
std::string EncodeGpsRecord(const TDriveState& state, TClock clock);
// `seconds` records, one a second from drive time t0.
std::string GpsRecords(const TDriveSimulation& sim, double t0, int seconds, TClock clock0);
// `seconds` x 10 samples of 3 bytes from drive time t0.
std::string GSensorSamples(const TDriveSimulation& sim, double t0, int seconds);

// One "freeGPS" atom (kFreeGpsAtomSize bytes, starting with its size) for the fix
// at drive time t with its five G-sensor samples over the following second.
std::string EncodeFreeGpsAtom(const TDriveSimulation& sim, double t, TClock clock);

// Degrees to the camera's ddmm.mmmm form (sign kept).
double DegreesToDegMin(double degrees);

}  // namespace vistrak::cardgen
