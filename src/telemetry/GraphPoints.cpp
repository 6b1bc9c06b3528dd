#include "GraphPoints.h"

#include <cstddef>
#include <cstdint>

namespace vistrak {

namespace {

// Differences are taken in 64 bits (MP4 samples are full 32-bit numbers) and the
// points kept within the 32-bit range.
int32_t Clamp32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t TGSensorData::*const kAxes[] = {&TGSensorData::x, &TGSensorData::y, &TGSensorData::z};

} // namespace

std::vector<TGSensorData> MovAviGraphPoints(const std::vector<TGSensorData>& s)
{
    std::vector<TGSensorData> g(s.size());
    if (s.size() < 2) return g;
    for (auto axis : kAxes) {
        g[0].*axis = Clamp32((static_cast<int64_t>(s[1].*axis) - s[0].*axis) / 2);
        int64_t p = s[0].*axis;
        for (size_t i = 1; i < s.size(); ++i) {
            const int64_t d = static_cast<int64_t>(s[i].*axis) - s[i - 1].*axis;
            const int64_t a = s[i].*axis - p;
            g[i].*axis = Clamp32(((d > 0 && a > d) || (d < 0 && a < d)) ? a : d);
            p = s[i - 1].*axis;
        }
    }
    return g;
}

std::vector<TGSensorData> Mp4GraphPoints(const std::vector<TGSensorData>& s)
{
    std::vector<TGSensorData> g(s.size());
    if (s.size() < 2) return g;
    for (auto axis : kAxes) {
        g[0].*axis = Clamp32((static_cast<int64_t>(s[1].*axis) - s[0].*axis) / 10);
        for (size_t i = 1; i < s.size(); ++i) {
            const int64_t d = (static_cast<int64_t>(s[i].*axis) - s[i - 1].*axis) / 10;
            const int64_t p = i == 1 ? s[0].*axis : s[i - 2].*axis;
            const int64_t e = s[i].*axis - p;
            g[i].*axis = Clamp32(((d > 0 && e > d) || (d < 0 && e < d)) ? e / 10 : d);
        }
    }
    return g;
}

} // namespace vistrak
