#pragma once
// Which GPS fix belongs to a playback position. Fix k holds second k of the
// recording, and it is shown from k + 0.5 s of the position on: the speed
// readout, the map's marker, the sensor labels, the burned-in overlay, a
// snapshot's EXIF and the exported tracks of a range all take their fix here,
// so the window and what is handed over agree at every moment.
#include <cstdint>

namespace vistrak {

// Subtracted from a position before its fix is picked (µs).
inline constexpr int64_t kFixOffsetUs = 500000;

// The fix of a position (µs from the start of the recording): 0 before 1.5 s,
// k from k + 0.5 s to k + 1.5 s. A negative position gives fix 0.
constexpr int64_t FixIndexAt(int64_t positionUs)
{
    const int64_t t = positionUs - kFixOffsetUs;
    return t < 0 ? 0 : t / 1000000;
}

// The first position (µs) at which fix k is shown; fix 0 from the start.
constexpr int64_t FixStartUs(int64_t fix) { return fix <= 0 ? 0 : fix * 1000000 + kFixOffsetUs; }

}  // namespace vistrak
