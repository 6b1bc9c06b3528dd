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

}  // namespace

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

namespace {

// One axis of an MP4 point from the sample, the one before it and the one before
// that (the first sample again for point 1).
int32_t Mp4Point(int64_t cur, int64_t prev, int64_t before)
{
    const int64_t d = (cur - prev) / 10;
    const int64_t e = cur - before;
    return Clamp32(((d > 0 && e > d) || (d < 0 && e < d)) ? e / 10 : d);
}

}  // namespace

void AppendMp4GraphPoints(const std::vector<TGSensorData>& s, std::vector<TGSensorData>& g)
{
    if (s.size() < 2) return;
    size_t i = g.size();
    if (i == 0) {
        TGSensorData& p = g.emplace_back();
        p.x = Clamp32((static_cast<int64_t>(s[1].x) - s[0].x) / 10);
        p.y = Clamp32((static_cast<int64_t>(s[1].y) - s[0].y) / 10);
        p.z = Clamp32((static_cast<int64_t>(s[1].z) - s[0].z) / 10);
        i = 1;
    }
    for (; i < s.size(); ++i) {
        const TGSensorData& c = s[i];
        const TGSensorData& a = s[i - 1];
        const TGSensorData& b = s[i == 1 ? 0 : i - 2];
        TGSensorData& p = g.emplace_back();
        p.x = Mp4Point(c.x, a.x, b.x);
        p.y = Mp4Point(c.y, a.y, b.y);
        p.z = Mp4Point(c.z, a.z, b.z);
    }
}

std::vector<TGSensorData> Mp4GraphPoints(const std::vector<TGSensorData>& s)
{
    if (s.size() < 2) return std::vector<TGSensorData>(s.size());
    std::vector<TGSensorData> g;
    g.reserve(s.size());
    AppendMp4GraphPoints(s, g);
    return g;
}

}  // namespace vistrak
