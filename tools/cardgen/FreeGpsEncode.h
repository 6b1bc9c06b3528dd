#pragma once
// "freeGPS" record atoms of the layouts other cameras write, for cards made
// with `make-card --telemetry NAME`: the long record with its status and
// hemisphere letters and a two-digit year, and the compact record (time 16
// bytes after the atom's start, letters at 40, floats for position, speed in
// knots and course, one G-sensor sample in 1/256 g).
#include "DriveSimulation.h"
#include "TelemetryEncode.h"

#include <string>

namespace vistrak::cardgen {

enum class TFreeGpsWriteLayout { Long, Compact };

constexpr int kCompactCountsPerG = 256;

// The layout named as the reader names it ("mp4-freegps", "mp4-freegps-compact");
// false for any other name.
bool FreeGpsWriteLayoutNamed(const std::string& name, TFreeGpsWriteLayout& layout);

// One record atom (kFreeGpsAtomSize bytes) for the drive at time t stamped with
// clock; fix false writes the status "V" (no fix yet) with the position left as
// the drive has it.
std::string EncodeFreeGpsLayoutAtom(TFreeGpsWriteLayout layout, const TDriveSimulation& sim, double t, TClock clock,
                                    bool fix);

}  // namespace vistrak::cardgen
