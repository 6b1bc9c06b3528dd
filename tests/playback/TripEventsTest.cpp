// Jolts in G-sensor samples and the moves between a trip's events.
#include "TripEvents.h"

#include "TelemetryTypes.h"

#include <gtest/gtest.h>

namespace vistrak {
namespace {

std::vector<TGSensorData> Resting(int n, int x, int y, int z)
{
    std::vector<TGSensorData> s(static_cast<size_t>(n));
    for (TGSensorData& g : s) {
        g.x = x;
        g.y = y;
        g.z = z;
    }
    return s;
}

TEST(TripEvents, CountsPerGByExtension)
{
    EXPECT_EQ(CountsPerG("/a/FILE1.AVI"), 16.0);
    EXPECT_EQ(CountsPerG("/a/FILE1.mov"), 16.0);
    EXPECT_EQ(CountsPerG("/a/x_001A.MP4"), 1000.0);
    EXPECT_EQ(CountsPerG("/a/x_001A.mp4"), 1000.0);
}

TEST(TripEvents, JoltsDepartFromTheRestingValue)
{
    // 100 samples over 10 s; gravity on z (16 counts) and a mounting tilt on x.
    std::vector<TGSensorData> s = Resting(100, 3, 0, 16);
    s[20].y = -13;     // 0.81 g braking: a jolt at 2.0 s
    s[21].y = -12;     // the same burst
    s[50].x = 3 + 6;   // 0.375 g: below 0.5 g
    s[80].z = 16 + 9;  // 0.56 g bump at 8.0 s
    EXPECT_EQ(JoltTimesMs(s, 10000, 16, 0.5), (std::vector<int64_t>{2000, 8000}));
    EXPECT_EQ(JoltTimesMs(s, 10000, 16, 0.3), (std::vector<int64_t>{2000, 5000, 8000}));
    EXPECT_EQ(JoltTimesMs(s, 10000, 16, 1.0), (std::vector<int64_t>{}));
    EXPECT_TRUE(JoltTimesMs({}, 10000, 16, 0.5).empty());
    EXPECT_TRUE(JoltTimesMs(s, 0, 16, 0.5).empty());
}

TEST(TripEvents, PreviousAndNext)
{
    std::vector<TTripEvent> e = {{9000, TEventKind::Jolt},
                                 {1000, TEventKind::EventRecording},
                                 {5000, TEventKind::Jolt},
                                 {5000, TEventKind::Jolt}};
    SortEvents(e);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].iAtMs, 1000);
    struct Case {
        int64_t pos;
        int next, previous;
    } cases[] = {{0, 0, -1}, {1000, 1, -1}, {2600, 1, 0}, {5000, 2, 0}, {6600, 2, 1}, {9000, -1, 1}, {20000, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(NextEventIndex(e, c.pos), c.next);
        EXPECT_EQ(PreviousEventIndex(e, c.pos), c.previous);
    }
}

}  // namespace
}  // namespace vistrak
