/*
 * Checks the rules that turn raw G-sensor samples into graph points, one rule for MOV and AVI
 * recordings and one for MP4. OnX spreads a single list of numbers over three axes, the rule under
 * test turns the samples into as many points, and Xs takes the x axis back out for comparison with
 * the tables.
 */
#include "GraphPoints.h"

#include <gtest/gtest.h>

using namespace vistrak;

namespace {

std::vector<TGSensorData> OnX(std::vector<int> xs)
{
    std::vector<TGSensorData> s(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        s[i].x = xs[i];
        s[i].y = -xs[i];
        s[i].z = 2 * xs[i];
    }
    return s;
}

std::vector<int> Xs(const std::vector<TGSensorData>& g)
{
    std::vector<int> out;
    for (const auto& p : g) out.push_back(p.x);
    return out;
}

}  // namespace

TEST(GraphPoints, MovAviRule)
{
    struct Case {
        std::vector<int> samples, points;
    };
    // From the third sample on, a point is the larger change against the two samples before it: 12
    // is 2 above 10 and 8 above 4, giving 8. The first point is half the second, truncated toward
    // zero.
    const Case cases[] = {
        {{0, 4, 10, 12}, {2, 4, 10, 8}},
        {{10, 6, 0}, {-2, -4, -10}},
        {{0, 10, 5}, {5, 10, -5}},
        {{0, -3}, {-1, -3}},
        {{5, 5, 5}, {0, 0, 0}},
        {{7}, {0}},  // a single sample gives a point of 0
        {{}, {}},
    };
    for (const Case& c : cases) {
        const auto g = MovAviGraphPoints(OnX(c.samples));
        EXPECT_EQ(Xs(g), c.points);
        // The axes are derived alike and independently (y holds -x, z holds 2x).
        std::vector<int> doubled;
        for (int v : c.samples) doubled.push_back(2 * v);
        // The doubled samples need a run of their own, because halving truncates: -3 gives -1, but
        // -6 gives -3, not -2.
        const auto gz = MovAviGraphPoints(OnX(doubled));
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].y, -c.points[i]);
            EXPECT_EQ(g[i].z, gz[i].x);
        }
    }
    const auto neg = MovAviGraphPoints(OnX({0, 4, 10, 12}));
    EXPECT_EQ(neg[2].y, -10);
}

TEST(GraphPoints, Mp4Rule)
{
    struct Case {
        std::vector<int> samples, points;
    };
    const Case cases[] = {
        {{0, 100, 300}, {10, 10, 30}},
        {{0, -5, -30}, {0, 0, -3}},
        {{300, 100, 0}, {-20, -20, -30}},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{42}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Xs(Mp4GraphPoints(OnX(c.samples))), c.points);
}

TEST(GraphPoints, ExtremeMp4ValuesDoNotOverflow)
{
    const auto g = Mp4GraphPoints(OnX({INT32_MIN, INT32_MAX, INT32_MIN}));
    EXPECT_EQ(g[0].x, 429496729);  // (2^32 - 1) / 10
    EXPECT_EQ(g[2].x, -429496729);
}
