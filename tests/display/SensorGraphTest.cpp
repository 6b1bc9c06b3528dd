#include "SensorGraph.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace vistrak;

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

QRgb At(const TSensorGraph& g, int x, int y) { return (g.Image().pixel(x, y) & 0xFFFFFFu) | 0xFF000000u; }

// Yellow text smoothed onto black: red equals green, no blue.
bool IsYellowShade(QRgb c) { return qRed(c) > 0 && qRed(c) == qGreen(c) && qBlue(c) == 0; }

std::vector<TGSensorData> Points(std::initializer_list<std::array<int, 3>> xyz)
{
    std::vector<TGSensorData> v;
    for (const auto& p : xyz) {
        TGSensorData d;
        d.x = p[0];
        d.y = p[1];
        d.z = p[2];
        v.push_back(d);
    }
    return v;
}

std::vector<TGSensorData> Flat(int n, int x, int y, int z)
{
    std::vector<TGSensorData> v(static_cast<size_t>(n));
    for (auto& d : v) {
        d.x = x;
        d.y = y;
        d.z = z;
    }
    return v;
}

// Rows of a column (between y0 and y1) that have the colour.
std::vector<int> RowsWith(const TSensorGraph& g, int x, QRgb c, int y0 = 0, int y1 = kGraphHeight - 1)
{
    std::vector<int> rows;
    for (int y = y0; y <= y1; ++y)
        if (At(g, x, y) == c) rows.push_back(y);
    return rows;
}

}  // namespace

TEST(SensorGraphScale, ValueToY)
{
    const struct {
        int v;
        bool mp4;
        int y;
    } cases[] = {
        {32, false, 5},   {-32, false, 61}, {0, false, 33},
        {64, false, -24}, {-64, false, 90}, {1, false, 33},  // 57 div 64 = 0
        {-2, false, 34},                                     // -114 div 64 = -1 (toward zero)
        {100, true, 6},                                      // 89, then 26.7 -> 27
        {32, true, 25},                                      // 28 * 0.3 = 8.4 -> 8
        {-100, true, 60}, {10, true, 31},                    // 8 * 0.3 = 2.4 -> 2
        {6, true, 31},                                       // 5 * 0.3 = 1.5 -> 2 (half to even)
    };
    for (const auto& c : cases) EXPECT_EQ(GraphValueY(c.v, c.mp4), c.y) << c.v << " mp4 " << c.mp4;
}

TEST(SensorGraphScale, PointToX)
{
    EXPECT_EQ(GraphPointX(0, 529), 30);
    EXPECT_EQ(GraphPointX(528, 529), 558);
    EXPECT_EQ(GraphPointX(1, 1058), 30);         // 0.5 -> 0
    EXPECT_EQ(GraphPointX(3, 1058), 32);         // 1.5 -> 2
    EXPECT_EQ(GraphPointX(150, 300), 30 + 264);  // 264.5 -> 264
}

TEST(SensorGraph, EmptyGraphAxesLinesAndTexts)
{
    TSensorGraph g;
    g.ClearSensorGraph();
    const QImage& img = g.Image();
    ASSERT_EQ(img.size(), QSize(565, 65));
    // Left axis from 5 to 61 at x 30.
    EXPECT_EQ(RowsWith(g, 30, kWhite, 1, 64),
              (std::vector<int>{5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61}));
    // Grid lines from x 25 to 560 at 5, 33 and 61; nothing left of 25 on them outside texts.
    for (int y : {5, 33, 61}) {
        for (int x = 25; x <= 560; ++x) ASSERT_EQ(At(g, x, y), kWhite) << x << "," << y;
        EXPECT_NE(At(g, 561, y), kWhite);
        EXPECT_NE(At(g, 24, y), kWhite);
    }
    // Right axis at x 560 from 4 to 61.
    EXPECT_EQ(At(g, 560, 4), kWhite);
    EXPECT_NE(At(g, 560, 3), kWhite);
    for (int y = 4; y <= 61; ++y) ASSERT_EQ(At(g, 560, y), kWhite) << y;
    // Frame: black on the top row and the left column.
    for (int x = 0; x < 565; ++x) ASSERT_EQ(At(g, x, 0), kBlack) << x;
    for (int y = 0; y < 65; ++y) ASSERT_EQ(At(g, 0, y), kBlack) << y;
    // Scale texts: yellow pixels inside each text cell only, the rest background.
    auto yellowIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (IsYellowShade(At(g, x, y))) ++n;
        return n;
    };
    // Left of the axis, each level with its line, none cut by the image's edges.
    const QRect twoG(0, 0, 30, 14), zero(0, 26, 30, 14), minusTwoG(0, 51, 30, 14);
    EXPECT_GT(yellowIn(twoG), 5);       // "2G"
    EXPECT_GT(yellowIn(zero), 3);       // "0"
    EXPECT_GT(yellowIn(minusTwoG), 8);  // "-2G"
    EXPECT_EQ(yellowIn(QRect(0, 0, 565, 65)), yellowIn(twoG) + yellowIn(zero) + yellowIn(minusTwoG));
    EXPECT_EQ(yellowIn(QRect(0, 0, 565, 1)) + yellowIn(QRect(0, 64, 565, 1)), 0) << "no label reaches an edge";
    EXPECT_EQ(yellowIn(QRect(0, 0, 2, 65)) + yellowIn(QRect(25, 0, 6, 65)), 0) << "labels end before the grid lines";
    // Lines without antialiasing: only black, white and the texts' yellow shades.
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 565; ++x) {
            const QRgb c = At(g, x, y);
            ASSERT_TRUE(c == kBlack || c == kWhite || IsYellowShade(c)) << x << "," << y;
        }
    // The plot area stays black.
    EXPECT_EQ(At(g, 300, 20), kBlack);
}

TEST(SensorGraph, ValuesOnTheGridAndCutOff)
{
    // x: 32 then -32 then 0 then 64, y and z far below, each segment checked at its end column.
    TSensorGraph g;
    g.ClearSensorGraph();
    g.DrawSensorGraph(Points({{32, -200, -200},
                              {32, -200, -200},
                              {-32, -200, -200},
                              {-32, -200, -200},
                              {0, -200, -200},
                              {0, -200, -200},
                              {64, -200, -200},
                              {64, -200, -200}}),
                      false);
    // 8 points over 529 pixels: x = 30, 96, 162, 228, 295, 361, 427, 493, tail to 559.
    EXPECT_EQ(At(g, 60, 5), kLime);    // between points 0 and 1 on the 2G line
    EXPECT_EQ(At(g, 200, 61), kLime);  // between 2 and 3 on the -2G line
    EXPECT_EQ(At(g, 330, 33), kLime);  // between 4 and 5 on the zero line
    // Beyond the top: the level part of the 64 curve is outside the image,
    // the rising part is cut at row 0 (row 0 is the black frame).
    for (int y = 0; y < 65; ++y) EXPECT_NE(At(g, 520, y), kLime) << y;
    EXPECT_FALSE(RowsWith(g, 390, kLime, 1, 32).empty());  // rising, still inside
    EXPECT_TRUE(RowsWith(g, 410, kLime).empty());          // rising, already above the top
    EXPECT_EQ(At(g, 559, 5), kWhite);                      // tail outside: the 2G line is untouched
}

TEST(SensorGraph, MP4ScaleFactor)
{
    TSensorGraph g;
    g.ClearSensorGraph();
    g.DrawSensorGraph(Flat(10, 100, -300, -300), true);
    EXPECT_EQ(RowsWith(g, 300, kLime), (std::vector<int>{6}));
    TSensorGraph h;
    h.ClearSensorGraph();
    h.DrawSensorGraph(Flat(10, 100, -300, -300), false);
    EXPECT_TRUE(RowsWith(h, 300, kLime).empty());  // 33 - 89 is off the image
}

TEST(SensorGraph, EveryPointOnItsOwnColumnWithTail)
{
    // 529 points: point i lies at x = 30 + i. Values step 0, 16, 0, 16 ... so
    // every column holds its point's own row.
    std::vector<TGSensorData> pts(529);
    for (size_t i = 0; i < pts.size(); ++i) {
        pts[i].x = (i % 2) ? 16 : 0;
        pts[i].y = pts[i].z = -500;
    }
    TSensorGraph g;
    g.ClearSensorGraph();
    g.DrawSensorGraph(pts, false);
    const int yHigh = GraphValueY(16, false);  // 19
    for (int i = 1; i < 529; ++i) {
        const int x = 30 + i;
        const int y = (i % 2) ? yHigh : 33;
        ASSERT_EQ(At(g, x, y), kLime) << "point " << i;
    }
    // The last point (528, value 0) runs level to 559; 560 is the right axis.
    EXPECT_EQ(At(g, 559, 33), kLime);
    EXPECT_EQ(At(g, 560, 33), kWhite);
    EXPECT_EQ(At(g, 559, yHigh), kBlack);
}

TEST(SensorGraph, OnePointIsALevelLine)
{
    TSensorGraph g;
    g.ClearSensorGraph();
    g.DrawSensorGraph(Points({{16, -500, -500}}), false);
    const int y = GraphValueY(16, false);
    for (int x = 30; x <= 559; ++x) ASSERT_EQ(At(g, x, y), kLime) << x;
    EXPECT_EQ(At(g, 29, y), kBlack);
    EXPECT_EQ(At(g, 560, y), kWhite);
}

TEST(SensorGraph, DrawOrderWhereCurvesCross)
{
    const struct {
        int x, y, z;
        QRgb top;
    } cases[] = {
        {8, 8, 8, kYellow},     // z over y over x
        {8, 8, -500, kRed},     // y over x
        {8, -500, 8, kYellow},  // z over x
        {8, -500, -500, kLime},
    };
    for (const auto& c : cases) {
        TSensorGraph g;
        g.ClearSensorGraph();
        g.DrawSensorGraph(Flat(20, c.x, c.y, c.z), false);
        EXPECT_EQ(At(g, 300, GraphValueY(8, false)), c.top) << c.x << c.y << c.z;
    }
}

TEST(SensorGraph, NoPointsDrawsOnlyTheFrame)
{
    TSensorGraph g;
    g.ClearSensorGraph();
    const QImage before = g.Image().copy();
    g.DrawSensorGraph({}, false);
    EXPECT_EQ(g.Image(), before);
}
