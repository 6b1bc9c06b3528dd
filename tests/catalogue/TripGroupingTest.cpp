// Trip grouping: which recordings make one drive, their offsets, lengths and distance.
#include "TripGrouping.h"

#include "TelemetryTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vistrak {
namespace {

std::vector<int> Sizes(const std::vector<TTrip>& trips)
{
    std::vector<int> sizes;
    for (const TTrip& t : trips) sizes.push_back(t.Count());
    return sizes;
}

struct GapCase {
    const char* name;
    std::vector<TTripRecording> recordings;
    std::vector<int> sizes;
};

TEST(TripGrouping, GroupsByGapBetweenEndAndNextStart)
{
    const GapCase cases[] = {
        {"empty", {}, {}},
        {"one", {{0, 0, 60000}}, {1}},
        {"back to back", {{0, 0, 60000}, {1, 60000, 60000}, {2, 120000, 60000}}, {3}},
        {"one second pause continues", {{0, 0, 60000}, {1, 61000, 60000}}, {2}},
        {"gap at the limit continues", {{0, 0, 60000}, {1, 65000, 60000}}, {2}},
        {"gap over the limit splits", {{0, 0, 60000}, {1, 65001, 60000}}, {1, 1}},
        {"overlap continues", {{0, 0, 60000}, {1, 59000, 60000}}, {2}},
        // An event clip inside the normal recording: the trip still ends where
        // the normal recording does, and the next one follows it.
        {"recording inside a longer one", {{0, 0, 60000}, {1, 40000, 10000}, {2, 60000, 60000}}, {3}},
        {"unknown length ends a trip", {{0, 0, 0}, {1, 1000, 60000}, {2, 61000, 60000}}, {1, 2}},
        {"out of order input", {{2, 120000, 60000}, {0, 0, 60000}, {1, 60000, 60000}, {3, 3600000, 1000}}, {3, 1}},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sizes(GroupTrips(c.recordings)), c.sizes);
        // One at a time in start order: Add tells where each trip starts.
        std::vector<TTripRecording> ordered = c.recordings;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const TTripRecording& a, const TTripRecording& b) { return a.iStartMs < b.iStartMs; });
        TTripGrouper grouper;
        std::vector<int> sizes;
        for (const TTripRecording& r : ordered) {
            if (grouper.Add(r)) sizes.push_back(0);
            ++sizes.back();
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST(TripGrouping, OffsetsLengthAndLookups)
{
    const std::vector<TTrip> trips = GroupTrips(
        {{5, 10000, 60000}, {6, 71000, 60000}, {7, 131000, 30000}, {9, 900000, 60000}});
    ASSERT_EQ(trips.size(), 2u);
    const TTrip& t = trips[0];
    EXPECT_EQ(t.rows, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(t.offsetsMs, (std::vector<int64_t>{0, 61000, 121000}));
    EXPECT_EQ(t.iStartMs, 10000);
    EXPECT_EQ(t.iLengthMs, 151000);
    EXPECT_EQ(t.IndexOfRow(6), 1);
    EXPECT_EQ(t.IndexOfRow(9), -1);
    EXPECT_EQ(t.IndexAt(0), 0);
    EXPECT_EQ(t.IndexAt(60500), 0);  // in the pause: the file before
    EXPECT_EQ(t.IndexAt(61000), 1);
    EXPECT_EQ(t.IndexAt(150000), 2);
    EXPECT_EQ(TripOfRow(trips, 7), 0);
    EXPECT_EQ(TripOfRow(trips, 9), 1);
    EXPECT_EQ(TripOfRow(trips, 8), -1);
}

TGPSDATA Fix(double lat, double lon)
{
    TGPSDATA g;
    g.dwLat = lat;
    g.dwLon = lon;
    return g;
}

TEST(TripGrouping, DistanceAlongValidFixes)
{
    EXPECT_EQ(TrackDistanceM({}), -1);
    EXPECT_EQ(TrackDistanceM({TGPSDATA{}}), -1);       // an empty sample only
    EXPECT_EQ(TrackDistanceM({Fix(37.5, 127.0)}), 0);  // one fix: no way yet
    // 0.001 degree of latitude is about 111.2 m; a fix without a position between
    // is skipped, and a jump of kilometres (a lost fix) is not driven.
    const double d = TrackDistanceM({Fix(37.5, 127.0), Fix(0, 0), Fix(37.501, 127.0), TGPSDATA{}, Fix(37.502, 127.0),
                                     Fix(38.5, 127.0), Fix(38.501, 127.0)});
    EXPECT_NEAR(d, 3 * 111.19, 1.0);
}

TEST(TripGrouping, DateTimeText)
{
    EXPECT_EQ(DateTimeTextMs("1970-01-01 00:00:01"), 1000);
    EXPECT_EQ(DateTimeTextMs("2024-03-01 00:00:00") - DateTimeTextMs("2024-02-28 23:59:59"), (86400 + 1) * 1000LL);
    EXPECT_EQ(DateTimeTextMs("2024-05-22 12:34:56") - DateTimeTextMs("2024-05-22 12:33:56"), 60000);
    EXPECT_EQ(DateTimeTextMs("2024-13-01 00:00:00"), -1);
    EXPECT_EQ(DateTimeTextMs("not a date"), -1);
    EXPECT_EQ(DateTimeTextMs("2024-05-22 12:34:56x"), -1);
}

}  // namespace
}  // namespace vistrak
