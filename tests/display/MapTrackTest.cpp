// The map track's texts and choices without the web engine: speed bands and
// colours per unit, the scripts handed to the page, the nearest point to a click
// and the page's click line.
#include "MapTrack.h"

#include <gtest/gtest.h>

using namespace vistrak;

TEST(MapTrack, SpeedBandsReadWellInEachUnit)
{
    struct Case {
        int unit;
        const char* labels[5];
    } cases[] = {
        {0, {"0-30", "30-60", "60-90", "90-120", "120+"}},
        {1, {"0-20", "20-40", "40-60", "60-80", "80+"}},
        {2, {"0-15", "15-30", "30-45", "45-60", "60+"}},
        {7, {"0-30", "30-60", "60-90", "90-120", "120+"}},  // an unknown unit counts as km/h
    };
    for (const Case& c : cases) {
        const QVector<TSpeedBand> bands = SpeedBands(c.unit);
        ASSERT_EQ(bands.size(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(SpeedBandLabel(bands, i), QString::fromLatin1(c.labels[i])) << c.unit;
        EXPECT_EQ(SpeedBandLabel(bands, 5), QString());
    }
}

TEST(MapTrack, ASpeedTakesTheColourOfItsBandInTheChosenUnit)
{
    const QVector<TSpeedBand> bands = SpeedBands(0);
    struct Case {
        double kmh;
        int unit;
        int band;
    } cases[] = {
        {0, 0, 0},    {29.9, 0, 0}, {30, 0, 1}, {119.9, 0, 3}, {120, 0, 4}, {299, 0, 4}, {32, 1, 0},  // 19.9 mi/h
        {33, 1, 1},                                                                                   // 20.5 mi/h
        {27.7, 2, 0},                                                                                 // 14.96 knots
        {27.8, 2, 1},                                                                                 // 15.01 knots
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeedColour(c.kmh, c.unit), bands[c.band].colour) << c.kmh << " km/h in unit " << c.unit;
}

TEST(MapTrack, ScriptsCarryPointsIndicesAndAQuotedLegend)
{
    const QVector<TMapTrackPoint> track{{37.5, 127.25, 10, 4}, {37.500001, 127.3, 95, 5}};
    const QString script = SetTrackScript(track, 0, QStringLiteral("Spe'ed\")"));
    EXPECT_TRUE(script.startsWith(QStringLiteral("setTrack([[37.5,127.25,'#2e9e44',4],[37.500001,127.3,'")))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("',5]],{")));
    // The title is JSON text: its quote cannot end the call.
    EXPECT_TRUE(script.contains(QStringLiteral("\"title\":\"Spe'ed\\\")\""))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("\"unit\":\"km/h\"")));
    EXPECT_EQ(SetTrackScript({}, 2, QStringLiteral("S")).left(12), QStringLiteral("setTrack([],"));
    EXPECT_EQ(SetEventsScript({{1.5, 2.5, QStringLiteral("a\"b")}}),
              QStringLiteral("setEvents([[1.5,2.5,\"a\\\"b\"]])"));
    EXPECT_EQ(SetPositionScript(37.558333, 127.004167), QStringLiteral("setPosition(37.558333, 127.004167)"));
}

TEST(MapTrack, TheNearestPointCountsLongitudeByItsLatitude)
{
    EXPECT_FALSE(NearestTrackPoint({}, 1, 1).has_value());
    // At 60 degrees north a degree of longitude is half a degree of latitude long.
    const QVector<TMapTrackPoint> track{{60.0, 10.0, 0, 1}, {60.006, 10.0, 0, 2}, {60.0, 10.01, 0, 3}};
    EXPECT_EQ(NearestTrackPoint(track, 60.0, 10.0001), 0);
    EXPECT_EQ(NearestTrackPoint(track, 60.0035, 10.0), 1);
    // 0.008 of longitude (0.004 "long") is nearer than 0.0045 of latitude.
    EXPECT_EQ(NearestTrackPoint(track, 60.0, 10.008), 2);
}

TEST(MapTrack, OnlyTheTrackClickLineIsTaken)
{
    const auto click = ParseTrackClick(QStringLiteral("vistrak:track-click 37.51 127.0125"));
    ASSERT_TRUE(click.has_value());
    EXPECT_DOUBLE_EQ(click->first, 37.51);
    EXPECT_DOUBLE_EQ(click->second, 127.0125);
    for (const char* line : {"vistrak:track-click", "vistrak:track-click 1", "vistrak:track-click a b",
                             "vistrak:track-click 1 2 3", "track-click 1 2", "vistrak:track-click nan 2"})
        EXPECT_FALSE(ParseTrackClick(QString::fromLatin1(line)).has_value()) << line;
}
