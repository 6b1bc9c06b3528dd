#pragma once
// The points that the G-sensor graph draws, one per sample, derived from the
// samples' changes (only x, y and z of each point are set).
#include "TelemetryTypes.h"

#include <vector>

namespace vistrak {

// MOV and AVI rule: point 0 is half the first change; later points take the
// change over two samples when it goes further in the same direction than the
// change over one. A single sample gives one point of 0 on each axis.
std::vector<TGSensorData> MovAviGraphPoints(const std::vector<TGSensorData>& samples);

// MP4 rule: the same idea on changes divided by 10 (the two-sample change is
// compared undivided). A single sample gives one point of 0 on each axis.
std::vector<TGSensorData> Mp4GraphPoints(const std::vector<TGSensorData>& samples);
// The same points appended as samples arrive: extends `g` (the MP4 points of
// the first g.size() samples of `s`) to one point per sample. Point 0
// waits for the second sample; with fewer than two samples nothing is added.
void AppendMp4GraphPoints(const std::vector<TGSensorData>& s, std::vector<TGSensorData>& g);

}  // namespace vistrak
