#pragma once
// What the readers of the ISO box layouts share: turning decoded positions and
// accelerations into the records the display uses, and the layout names.
#include "FileData.h"
#include "TelemetryReaders.h"

#include <cstdint>
#include <vector>

namespace vistrak::layout {

// G-sensor samples in counts, as the display scales them for the container:
// an MP4 recording draws 1000 counts a G, a MOV recording 16 (the camera's own
// files of each kind do the same).
int CountsPerG(TContainer container);

struct TAccelG {
    double x = 0;  // left-right
    double y = 0;  // front-rear
    double z = 0;  // up-down
};

// Replaces the record's G-sensor samples and their graph points with these
// accelerations (in G), converted to the container's counts; stores the count.
void StoreAccelerations(const std::vector<TAccelG>& samples, TContainer container, TFileData& rec,
                        const TReaderEnv& env);

struct TFix {
    double lat = 0, lon = 0;  // decimal degrees, signed by hemisphere
    double speedKmh = 0;
    double altitude = 0;  // metres
    int64_t utc = 0;      // seconds since 1970-01-01 UTC; 0 when unknown
};

// The display's record of a fix: position to micro-degrees, speed rounded to
// km/h, time (when known) as date and time fields and as sUTC. False (nothing to store) when
// a value is out of range (latitude beyond +-90, longitude beyond +-180, a speed
// beyond 2000 km/h or anything not finite).
bool MakeFix(const TFix& fix, TGPSDATA& out);

// What a reader collected, kept apart from the record until it is done, so that
// a file that turns out to hold nothing leaves the record untouched.
struct TReadout {
    std::vector<TGPSDATA> gps;
    std::vector<TAccelG> accel;
    // Appends the fix, or the empty sample when it is not valid or does not make
    // one, so that a damaged record keeps its place and the fixes after it their
    // second. Nothing beyond kMaxTelemetrySamples.
    void AddFix(const TFix& fix, bool valid);
    void AddAccel(const TAccelG& a);
    bool Full() const { return static_cast<int64_t>(gps.size()) >= kMaxTelemetrySamples; }
};

// Moves the readout into the record (GPS, G-sensor samples, graph points and the
// layout name).
void Commit(TReadout& out, const char* layoutName, TContainer container, TFileData& rec, const TReaderEnv& env);

// Seconds between 1904-01-01 (the ISO media epoch) and 1970-01-01.
constexpr int64_t kSeconds1904To1970 = 2082844800;

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);

}  // namespace vistrak::layout
