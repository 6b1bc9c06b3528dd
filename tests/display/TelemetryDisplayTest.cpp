// The speed readout, time text, marker line and value labels on real widgets.
#include "FileData.h"
#include "TelemetryDisplay.h"
#include "TelemetryText.h"

#include <QFrame>
#include <QLCDNumber>
#include <QLabel>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vistrak;

namespace {

// The panel is the parent of the widgets and deletes them, so they are created with plain new.
// Member order matters: the display is built last, from the widget pointers and the catalogue, and
// is destroyed first, while both still exist.
struct Fixture {
    QWidget panel;
    QLCDNumber* lblKMH = new QLCDNumber(3, &panel);
    QLabel* lblSpeedUnit = new QLabel(&panel);
    QLabel* imgSensor = new QLabel(&panel);
    QFrame* shpLine = new QFrame(&panel);
    QLabel* lblLR = new QLabel(QStringLiteral("LR"), &panel);
    QLabel* lblFR = new QLabel(QStringLiteral("FR"), &panel);
    QLabel* lblUD = new QLabel(QStringLiteral("UD"), &panel);
    TCatalogue catalogue;
    TTelemetryDisplay display;

    explicit Fixture(TTelemetrySettings s = {})
        : display(TTelemetryWidgets{lblKMH, lblSpeedUnit, imgSensor, shpLine, lblLR, lblFR, lblUD}, catalogue, nullptr,
                  s)
    {
        // The graph label starts at x 15 and the graph's left axis is at x 30 of its image, so the
        // marker line rests at panel x 45. The right axis, at image x 560, is panel x 575.
        imgSensor->setGeometry(15, 69, 565, 65);
        shpLine->setGeometry(45, 75, 1, 55);
        // The default locale belongs to the whole process. Setting it here gives each test a
        // decimal point, whatever the machine's own locale is.
        QLocale::setDefault(QLocale::c());
    }

    // A complete record with one GPS sample per speed and the given graph points.
    TFileData& Add(const std::string& path, std::vector<int> speeds, int graphPoints = 0)
    {
        TFileData& fd = catalogue.Append(path, path);
        for (int v : speeds) {
            TGPSDATA g;
            // The index of a sample is its second: speeds[3] is what the readout should show
            // during second 3.
            g.usSpeed = v;
            // A filled-in position sets the sample apart from the default-constructed one that
            // stands for an unreadable record.
            g.dwLat = 37.5;
            g.dwLon = 127.0;
            fd.arrGPSDATA.push_back(g);
        }
        for (int i = 0; i < graphPoints; ++i) {
            TGSensorData d;
            // The three axes get different multiples of the index, so a label shows which point
            // was picked and whether axes were swapped: point 150 is 150, -150, 300.
            d.x = i;
            d.y = -i;
            d.z = 2 * i;
            fd.arrGSENGraph.push_back(d);
        }
        fd.SetComplete();
        return fd;
    }

    // intValue() also reads numbers that were set as text, so "012" comes back as 12.
    int Speed() const { return lblKMH->intValue(); }
};

// The position clock runs half a second behind the position, so the extra 500000 µs make the time
// text land on the full second: 40 gives 40500000 and "00:00:40.000". The cast comes before the
// product, which would overflow an int from second 2148 on.
int64_t AtSecond(int s) { return int64_t(s) * 1000000 + 500000; }

}  // namespace

TEST(TelemetryDisplay, SpeedReadoutFollowsSecondsForwardOnly)
{
    Fixture f;
    std::vector<int> speeds(60);
    // Second s has speed s + 1, so the first sample reads 1 and cannot be confused with a readout
    // that is still at 0.
    for (int i = 0; i < 60; ++i) speeds[i] = i + 1;
    f.Add("/c/REC_1.MOV", speeds);
    f.display.SetRecord(0);

    EXPECT_EQ(f.display.ShowTelemetryAt(AtSecond(0)), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(f.Speed(), 1);
    EXPECT_EQ(f.display.gintSecs, 0);
    EXPECT_EQ(f.display.ShowTelemetryAt(AtSecond(40)), QStringLiteral("00:00:40.000"));
    EXPECT_EQ(f.Speed(), 41);
    // A seek back to second 10: the speed stays until second 41 is reached.
    EXPECT_EQ(f.display.ShowTelemetryAt(AtSecond(10)), QStringLiteral("00:00:10.000"));
    EXPECT_EQ(f.Speed(), 41);
    // gintSecs holds the latest second shown and does not go back with the seek. That is what
    // holds the speed at 41, while the time text follows the position.
    EXPECT_EQ(f.display.gintSecs, 40);
    f.display.ShowTelemetryAt(AtSecond(40));
    EXPECT_EQ(f.Speed(), 41);
    f.display.ShowTelemetryAt(AtSecond(41));
    EXPECT_EQ(f.Speed(), 42);
    // A new recording resets the second.
    f.display.gintSecs = -1;
    // With gintSecs at -1, second 2 counts as a later one again and speeds[2] = 3 appears.
    f.display.ShowTelemetryAt(AtSecond(2));
    EXPECT_EQ(f.Speed(), 3);
}

TEST(TelemetryDisplay, LongRecordingsAreFollowedPastTheFirstMinute)
{
    Fixture f;
    std::vector<int> speeds(180);
    // The remainder keeps the speeds between 1 and 100, below the cap at 300, where the readout
    // turns to 0.
    for (int i = 0; i < 180; ++i) speeds[i] = i % 100 + 1;
    f.Add("/c/REC_1.MP4", speeds);
    f.display.SetRecord(0);
    // The seconds must rise, because the readout only moves forward. From 60 on the elapsed
    // seconds count, not the second of the minute: at 60 that would be 0, and the readout would
    // stay at 60 instead of reaching 61.
    for (int s : {0, 59, 60, 61, 119, 150, 179}) {
        EXPECT_EQ(f.display.ShowTelemetryAt(AtSecond(s)), PositionTimeText(AtSecond(s)));
        EXPECT_EQ(f.Speed(), s % 100 + 1) << s;
        EXPECT_EQ(f.display.gintSecs, s);
    }
    // Beyond the last sample the readout keeps the last second shown.
    f.display.ShowTelemetryAt(AtSecond(180));
    // Sample 179 holds 179 % 100 + 1 = 80.
    EXPECT_EQ(f.Speed(), 80);
    EXPECT_EQ(f.display.gintSecs, 179);
}

TEST(TelemetryDisplay, AnUnreadableRecordKeepsItsSecondAndShowsNothing)
{
    Fixture f;
    f.Add("/c/REC_1.MOV", {10, 20, 30, 40});
    f.catalogue[0].arrGPSDATA[2] = TGPSDATA{};  // the reader's empty sample
    f.display.SetRecord(0);
    f.display.ShowTelemetryAt(AtSecond(1));
    EXPECT_EQ(f.Speed(), 20);
    f.display.ShowTelemetryAt(AtSecond(2));
    EXPECT_EQ(f.Speed(), 20);
    // The second is used up although no speed was shown for it; the 20 still comes from second 1.
    EXPECT_EQ(f.display.gintSecs, 2);
    f.display.ShowTelemetryAt(AtSecond(3));
    EXPECT_EQ(f.Speed(), 40);  // the fixes after it stay in step
}

TEST(TelemetryDisplay, UnitsCapAndLeadingZeros)
{
    // The cap applies to the stored km/h, before conversion: 299 still becomes 161 knots, while
    // 300 gives 0 in each of the three units. 100 km/h is 53.996 knots and is rounded to 54.
    const struct {
        int unit;
        int stored;
        int shown;
    } cases[] = {{0, 5, 5},     {0, 100, 100}, {1, 100, 62}, {2, 100, 54},
                 {2, 299, 161}, {0, 300, 0},   {1, 300, 0},  {2, 300, 0}};
    for (const auto& c : cases) {
        Fixture f(TTelemetrySettings{c.unit, 0, 0});
        f.Add("/c/a.avi", {c.stored});
        f.display.SetRecord(0);
        // No case expects 777, so a readout that was left alone fails the check, also where 0 is
        // expected.
        f.lblKMH->display(777);
        f.display.ShowTelemetryAt(AtSecond(0));
        EXPECT_EQ(f.Speed(), c.shown) << c.unit << " " << c.stored;
    }
    // An unknown unit leaves the readout; the second still advances.
    Fixture f(TTelemetrySettings{7, 0, 0});
    f.Add("/c/a.avi", {100});
    f.display.SetRecord(0);
    f.lblKMH->display(QStringLiteral("123"));
    f.display.ShowTelemetryAt(AtSecond(0));
    EXPECT_EQ(f.Speed(), 123);
    EXPECT_EQ(f.display.gintSecs, 0);
}

TEST(TelemetryDisplay, NoTelemetryCases)
{
    // Other extension, no GPS samples, second beyond the samples, no record.
    const struct {
        const char* path;
        int samples;
        int second;
        int arrIndex;
    } cases[] = {{"/c/a.mkv", 60, 3, 0}, {"/c/a.MOV", 0, 0, 0}, {"/c/a.MOV", 3, 3, 0}, {"/c/a.MOV", 60, 3, -1}};
    for (const auto& c : cases) {
        Fixture f;
        // The samples say 88 and the readout is preset to 12, so a speed shown by mistake is
        // noticed.
        f.Add(c.path, std::vector<int>(static_cast<size_t>(c.samples), 88));
        f.display.SetRecord(c.arrIndex);
        f.lblKMH->display(QStringLiteral("012"));
        // The time text does not depend on telemetry. For second 3 the position is 3750000 µs,
        // which less half a second is 3.250 s.
        EXPECT_EQ(f.display.ShowTelemetryAt(AtSecond(c.second) + 250000),
                  QStringLiteral("00:00:0%1.250").arg(c.second));
        EXPECT_EQ(f.Speed(), 12) << c.path;
        // A second without a speed to look up is not used up, so gintSecs keeps its start value.
        EXPECT_EQ(f.display.gintSecs, -1) << c.path;
    }
    Fixture f;
    EXPECT_EQ(f.display.ShowTelemetryAt(INT64_MIN), QStringLiteral("N/A"));
}

TEST(TelemetryDisplay, MarkerAndLabels)
{
    Fixture f;
    f.Add("/c/a.MOV", {}, 300);
    f.display.SetRecord(0);
    // The marker moves by 306 / 613 * 530 = 264.6, rounded to 265, from 45 to 310. The point is
    // 306 / 613 * 300 = 149.8, rounded to 150.
    f.display.ShowMarkerAt(306, 613);
    EXPECT_EQ(f.shpLine->x(), 310);
    EXPECT_EQ(f.shpLine->y(), 75);
    // Point 150: x 150 (150/16 = 9.375), y -150, z 300 (18.75).
    EXPECT_EQ(f.lblLR->text(), QStringLiteral("9.375"));
    EXPECT_EQ(f.lblFR->text(), QStringLiteral("-9.375"));
    EXPECT_EQ(f.lblUD->text(), QStringLiteral("18.750"));
    // At the end: the marker on the right axis, the labels keep their text.
    f.display.ShowMarkerAt(613, 613);
    EXPECT_EQ(f.shpLine->x(), 575);
    EXPECT_EQ(f.lblLR->text(), QStringLiteral("9.375"));
    f.display.ShowMarkerAt(0, 613);
    EXPECT_EQ(f.shpLine->x(), 45);
    EXPECT_EQ(f.lblLR->text(), QStringLiteral("0.000"));
}

TEST(TelemetryDisplay, LabelsUseTheLocaleDecimalSeparator)
{
    Fixture f;
    f.Add("/c/a.MOV", {}, 300);
    f.display.SetRecord(0);
    // The locale changes after the fixture is built, since its constructor sets the C locale. The
    // comma in the label therefore shows that the separator is looked up when the label is
    // written.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.display.ShowMarkerAt(306, 613);
    // Put back at once, because the setting outlives this test.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(f.lblFR->text(), QStringLiteral("-9,375"));
}

TEST(TelemetryDisplay, MarkerWithoutPointsOrRecord)
{
    Fixture f;
    f.Add("/c/a.MOV", {});
    f.display.SetRecord(0);
    // The marker needs only the position and the length: 100 / 200 * 530 = 265, plus 45. The
    // labels keep their first texts, as there is no point to read.
    f.display.ShowMarkerAt(100, 200);
    EXPECT_EQ(f.shpLine->x(), 310);
    EXPECT_EQ(f.lblLR->text(), QStringLiteral("LR"));
    f.display.SetRecord(-1);
    f.display.ShowMarkerAt(200, 200);
    EXPECT_EQ(f.shpLine->x(), 575);
    EXPECT_EQ(f.lblLR->text(), QStringLiteral("LR"));
}

TEST(TelemetryDisplay, GraphOnTheImageLabel)
{
    Fixture f;
    TFileData& fd = f.Add("/c/a.MOV", {}, 0);
    for (int i = 0; i < 10; ++i) {
        TGSensorData d;
        // The value 32 lies on row 5, the white 2G grid line, so drawing the curve turns that
        // pixel from white to lime. The other two axes are far below the image.
        d.x = 32;
        d.y = d.z = -500;
        fd.arrGSENGraph.push_back(d);
    }
    // Moved away first, so that the return to the left axis by ClearSensorGraph() can be seen.
    f.shpLine->move(300, 75);
    f.display.ClearSensorGraph();
    EXPECT_EQ(f.shpLine->x(), 45);
    ASSERT_FALSE(f.imgSensor->pixmap().isNull());
    EXPECT_EQ(f.imgSensor->pixmap().size(), QSize(565, 65));
    EXPECT_EQ(f.imgSensor->pixmap().toImage().pixel(300, 5), qRgb(255, 255, 255));
    // The record is passed by its index; SetRecord() is not needed for the graph.
    f.display.DrawSensorGraph(0);
    EXPECT_EQ(f.imgSensor->pixmap().toImage().pixel(300, 5), qRgb(0, 255, 0));
    // An index outside the catalogue draws nothing.
    f.display.ClearSensorGraph();
    f.display.DrawSensorGraph(5);
    EXPECT_EQ(f.imgSensor->pixmap().toImage().pixel(300, 5), qRgb(255, 255, 255));
}

TEST(TelemetryDisplay, SpeedUnitLabel)
{
    Fixture f(TTelemetrySettings{2, 0, 0});
    f.display.ApplySpeedUnit();
    EXPECT_EQ(f.lblSpeedUnit->text(), QStringLiteral("knots"));
    // SetSettings() renews the label by itself, without another call of ApplySpeedUnit().
    f.display.SetSettings(TTelemetrySettings{1, 0, 0});
    EXPECT_EQ(f.lblSpeedUnit->text(), QStringLiteral("mi/h"));
}
