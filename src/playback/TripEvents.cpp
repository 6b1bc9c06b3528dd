/*
 * Finds the jolts in one recording's raw G-sensor samples and steps through a trip's events. The
 * functions work on their arguments alone and keep no state between calls. Both index searches
 * rely on the time order that SortEvents leaves.
 */
#include "TripEvents.h"

#include "TelemetryTypes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vistrak {

// Letter case is ignored; a path without a dot counts as 16 per g.
double CountsPerG(const std::string& path)
{
    std::string ext;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos)
        for (size_t i = dot; i < path.size(); ++i)
            ext += static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    return ext == ".MP4" ? 1000.0 : 16.0;
}

namespace {

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 1, 2,
// 3, 4 gives 3.
double Median(std::vector<int32_t> values)
{
    if (values.empty()) return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    return values[mid];
}

}  // namespace

std::vector<int64_t> JoltTimesMs(const std::vector<TGSensorData>& samples, int64_t lengthMs, double countsPerG,
                                 double thresholdG)
{
    std::vector<int64_t> out;
    if (samples.empty() || lengthMs <= 0 || countsPerG <= 0 || thresholdG <= 0) return out;
    std::vector<int32_t> xs, ys, zs;
    for (const TGSensorData& s : samples) {
        xs.push_back(s.x);
        ys.push_back(s.y);
        zs.push_back(s.z);
    }
    const double mx = Median(xs), my = Median(ys), mz = Median(zs);
    // In raw counts: 0.5 g at 16 per g is 8, so a departure of (5, 5, 5), about 8.7, passes.
    const double limit = thresholdG * countsPerG;
    int64_t last = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double dx = samples[i].x - mx, dy = samples[i].y - my, dz = samples[i].z - mz;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < limit) continue;
        const int64_t at = static_cast<int64_t>(static_cast<double>(i) * static_cast<double>(lengthMs) /
                                                static_cast<double>(samples.size()));
        // Measured from the last sample over the limit, reported or not: samples at 0, 1500 and
        // 3000 ms make one jolt.
        if (last < 0 || at - last > kJoltMergeMs) out.push_back(at);
        last = at;
    }
    return out;
}

void SortEvents(std::vector<TTripEvent>& events)
{
    // Stable, so of events at the same moment the one added first survives with its kind.
    std::stable_sort(events.begin(), events.end(),
                     [](const TTripEvent& a, const TTripEvent& b) { return a.iAtMs < b.iAtMs; });
    events.erase(std::unique(events.begin(), events.end(),
                             [](const TTripEvent& a, const TTripEvent& b) { return a.iAtMs == b.iAtMs; }),
                 events.end());
}

int NextEventIndex(const std::vector<TTripEvent>& events, int64_t posMs, int64_t marginMs)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].iAtMs > posMs + marginMs) return static_cast<int>(i);
    return -1;
}

int PreviousEventIndex(const std::vector<TTripEvent>& events, int64_t posMs, int64_t marginMs)
{
    // Testing before the decrement keeps the unsigned index from wrapping at zero.
    for (size_t i = events.size(); i-- > 0;)
        if (events[i].iAtMs < posMs - marginMs) return static_cast<int>(i);
    return -1;
}

}  // namespace vistrak
