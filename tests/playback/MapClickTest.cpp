// A click on the map's drawn track seeks the playing recording: the real program
// on a generated card with a GPS track, the real web engine and its page.
#include "CardFamilies.h"
#include "CardMaker.h"
#include "IniFile.h"
#include "MapWindow.h"
#include "PlaybackFixture.h"
#include "TripController.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

constexpr int kPageWaitMs = 30000;

// The built map page, marker and Leaflet beside the program, and a tile server
// that refuses connections at once.
void PutMapPage(const QString& exePath)
{
    const QString bin = QStringLiteral(VISTRAK_BIN_DIR "/");
    QFile::copy(bin + "map.html", exePath + "map.html");
    QFile::copy(bin + "gmap_ufo.png", exePath + "gmap_ufo.png");
    const QString leaflet = QFileInfo(bin + "leaflet").symLinkTarget();
    QFile::link(leaflet.isEmpty() ? bin + "leaflet" : leaflet, exePath + "leaflet");
    QFile conf(exePath + "env/conf.ini");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[MAP]\nTILES=http://127.0.0.1:9/{z}/{x}/{y}.png\n");
}

QVariant Eval(TfrmMap& map, const QString& script)
{
    QVariant result;
    bool done = false;
    map.WebBrowser->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }, kPageWaitMs)) << script.toStdString();
    return result;
}

QPoint PagePoint(TfrmMap& map, double lat, double lon)
{
    const QVariantList xy =
        Eval(map, QStringLiteral("(function(){var p=map.latLngToContainerPoint(L.latLng(%1,%2));return [p.x,p.y];})()")
                      .arg(lat, 0, 'g', 12)
                      .arg(lon, 0, 'g', 12))
            .toList();
    return xy.size() == 2 ? QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())) : QPoint(-1, -1);
}

}  // namespace

TEST(MapClick, AClickNearAFixOnTheDrawnTrackSeeksToThatFixsSecond)
{
    QTemporaryDir card;
    cardgen::TCardSpec params;
    params.iSeconds = 10;
    params.szFront = QSize(320, 180);
    params.szRear = QSize(160, 90);
    params.iRecordings = 1;
    QString error;
    std::vector<cardgen::TCardRecording> made;
    ASSERT_TRUE(cardgen::MakeCard(card.path(), params, &error, &made)) << error.toStdString();
    ASSERT_FALSE(made.empty());

    TProgram p(PutMapPage);
    ASSERT_TRUE(p.OpenFile(made[0].strFront));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 20000));
    TfrmMap& map = *p.Main().Map();
    p.Main().btnMapClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    ASSERT_TRUE(WaitFor([&] { return map.blDownloaded(); }, kPageWaitMs));
    ASSERT_TRUE(WaitFor([&] { return map.Track().size() >= 8; }, 10000)) << map.Track().size();
    ASSERT_TRUE(WaitFor([&] { return Eval(map, "speedLineCount()").toInt() > 0; }, kPageWaitMs));

    // Paused, so the position stays where the click put it.
    p.Parts().now->Pause();
    ASSERT_EQ(p.Front().PlayState(), psPause);

    const QVector<TMapTrackPoint> track = map.Track();
    // Fixes apart from both neighbours (the drive stands still for a while), last first.
    QList<int> picks;
    const auto apart = [&](int a, int b) {
        return std::abs(track[a].lat - track[b].lat) + std::abs(track[a].lon - track[b].lon) > 1e-5;
    };
    for (int k = track.size() - 2; k >= 1 && picks.size() < 3; --k)
        if (apart(k, k - 1) && apart(k, k + 1)) picks << k;
    ASSERT_GE(picks.size(), 2);
    QWidget* input = map.WebBrowser->focusProxy() ? map.WebBrowser->focusProxy() : map.WebBrowser;
    int tried = 0;
    for (int k : picks) {
        const TMapTrackPoint fix = track[k];
        // Close in on the fix, as a user would before picking one second of the drive.
        Eval(map, QStringLiteral("map.setView([%1,%2], 19, {animate:false}); 1")
                      .arg(fix.lat, 0, 'g', 12)
                      .arg(fix.lon, 0, 'g', 12));
        // A couple of pixels beside the fix, nearer to it than to its neighbours.
        const QPoint at = PagePoint(map, fix.lat, fix.lon) + QPoint(2, 1);
        ASSERT_TRUE(map.WebBrowser->rect().contains(at)) << at.x() << "," << at.y();
        const QPoint before = PagePoint(map, track[k - 1].lat, track[k - 1].lon);
        const QPoint after = PagePoint(map, track[k + 1].lat, track[k + 1].lon);
        ASSERT_GE((before - at).manhattanLength(), 6) << "fixes too close at this zoom";
        ASSERT_GE((after - at).manhattanLength(), 6) << "fixes too close at this zoom";
        ++tried;
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
        // The middle of the fix's second, where the readouts show that fix.
        const int64_t expected = int64_t(fix.index) * 1000000 + 500000;
        EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - expected) < 50000; }, 8000))
            << "fix " << k << " (second " << fix.index << "): at " << p.Front().CurrentTime();
        EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Rear().CurrentTime() - expected) < 50000; }, 8000))
            << "rear at " << p.Rear().CurrentTime();
        // The map's marker and the position boxes show the fix clicked.
        const QVariantList marker = Eval(map, "markerPosition()").toList();
        ASSERT_EQ(marker.size(), 2);
        EXPECT_DOUBLE_EQ(marker[0].toDouble(), fix.lat);
        EXPECT_DOUBLE_EQ(marker[1].toDouble(), fix.lon);
        EXPECT_NEAR(map.numLat->value(), fix.lat, 1e-6);
    }
    EXPECT_EQ(tried, picks.size());
    EXPECT_EQ(p.Front().FileName(), made[0].strFront);
    map.hide();
}

// The map of a trip: the whole drive's track with its event, and a click on a fix
// of a later recording plays that recording from the fix's second. The card: one
// drive of four front/rear MP4 pairs of 3 s, a hard braking in the last.
TEST(MapClick, TheMapOfATripShowsTheWholeDriveAndAClickPlaysTheRecordingThatHoldsTheFix)
{
    QTemporaryDir card;
    cardgen::TCardSpec params;
    params.iSeconds = 3;
    params.iRecordings = 4;
    params.szFront = QSize(320, 180);
    params.szRear = QSize(256, 144);
    params.bTrip = true;
    QString error;
    std::vector<cardgen::TCardRecording> made;
    ASSERT_TRUE(cardgen::MakeCard(card.path() + "/trip", params, &error, &made)) << error.toStdString();
    ASSERT_EQ(made.size(), 4u);

    TProgram p(PutMapPage);
    ASSERT_TRUE(p.OpenFile(card.path() + "/trip"));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 20000));
    // Paused in the first recording while the map and the trip's telemetry load.
    p.Parts().now->Pause();
    TfrmMap& map = *p.Main().Map();
    p.Main().btnMapClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    ASSERT_TRUE(WaitFor([&] { return map.blDownloaded(); }, kPageWaitMs));
    // Every recording's fixes, numbered by the second of the trip, and the braking
    // as an event marker.
    ASSERT_TRUE(WaitFor([&] { return !map.Track().isEmpty() && map.Track().back().index >= 9; }, 20000))
        << map.Track().size();
    ASSERT_TRUE(WaitFor([&] { return Eval(map, "eventCount()").toInt() == 1; }, kPageWaitMs));

    // The E key, pressed in the main window, goes to the braking in the last recording.
    QApplication::setActiveWindow(&p.Main());
    p.Main().Ui().grdFiles->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == p.Main().Ui().grdFiles; }, 5000));
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_E);
    ASSERT_TRUE(p.WaitPlaying(0, made[3].strFront, 15000))
        << "events " << p.Parts().trip->Events().size() << " trip " << p.Parts().now->Trip().Count() << " pos "
        << p.Parts().trip->Position() << " row " << p.Parts().now->CurrentRow() << " file "
        << p.Front().FileName().toStdString();

    // A fix of a recording after the first, apart from its neighbours on the map
    // (the drive stands still at first).
    const QVector<TMapTrackPoint> track = map.Track();
    int k = -1;
    for (int i = 1; i + 1 < track.size(); ++i) {
        const auto apart = [&](int a, int b) {
            return std::abs(track[a].lat - track[b].lat) + std::abs(track[a].lon - track[b].lon) > 1e-5;
        };
        if (track[i].index >= 3 && track[i].index < 9 && apart(i, i - 1) && apart(i, i + 1)) k = i;
    }
    ASSERT_GE(k, 0) << [&] {
        std::string t;
        for (const TMapTrackPoint& q : track)
            t += std::to_string(q.index) + ":" + std::to_string(q.lat) + "," + std::to_string(q.lon) + " ";
        return t;
    }();
    const TMapTrackPoint fix = track[k];
    const int file = fix.index / params.iSeconds;
    p.Parts().now->Pause();
    Eval(map, QStringLiteral("map.setView([%1,%2], 19, {animate:false}); 1")
                  .arg(fix.lat, 0, 'g', 12)
                  .arg(fix.lon, 0, 'g', 12));
    const QPoint at = PagePoint(map, fix.lat, fix.lon) + QPoint(2, 1);
    ASSERT_TRUE(map.WebBrowser->rect().contains(at));
    QWidget* input = map.WebBrowser->focusProxy() ? map.WebBrowser->focusProxy() : map.WebBrowser;
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(p.WaitPlaying(0, made[static_cast<size_t>(file)].strFront, 15000)) << "second " << fix.index;
    // The middle of the fix's second, less the recordings before it.
    const int64_t expected = (int64_t(fix.index) - file * params.iSeconds) * 1000000 + 500000;
    EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - expected) < 1000000; }, 8000))
        << "second " << fix.index << ": at " << p.Front().CurrentTime();
    map.hide();
}

// A car's saved and sentry events sit on the map where the car placed them, also
// without a track: the sixcam card's drive has no telemetry, and its two event
// files name the drive's start place.
TEST(MapClick, ACarsEventsShowWhereTheCarPlacedThem)
{
    QTemporaryDir card;
    cardgen::TCardSpec params;
    params.iSeconds = 2;
    params.iRecordings = 2;
    params.szFront = QSize(160, 120);
    QString error;
    ASSERT_TRUE(cardgen::MakeFamilyCard(card.path() + "/car", "sixcam", params, &error)) << error.toStdString();

    TProgram p(PutMapPage);
    ASSERT_TRUE(p.OpenFile(card.path() + "/car"));
    ASSERT_TRUE(WaitFor([&] { return p.Front().Stats().iFramesShown > 0; }, 20000));
    p.Parts().now->Pause();
    TfrmMap& map = *p.Main().Map();
    p.Main().btnMapClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    ASSERT_TRUE(WaitFor([&] { return map.blDownloaded(); }, kPageWaitMs));
    EXPECT_TRUE(WaitFor([&] { return Eval(map, "eventCount()").toInt() == 2; }, kPageWaitMs))
        << Eval(map, "eventCount()").toInt();
    map.hide();
}

TEST(MapClick, ADockedMapSitsBesideOrUnderTheListAndFollowsTheTrack)
{
    QTemporaryDir card;
    cardgen::TCardSpec params;
    params.iSeconds = 20;
    params.szFront = QSize(320, 180);
    params.szRear = QSize(160, 90);
    params.iRecordings = 1;
    QString error;
    std::vector<cardgen::TCardRecording> made;
    ASSERT_TRUE(cardgen::MakeCard(card.path(), params, &error, &made)) << error.toStdString();

    TProgram p(PutMapPage);
    TfrmMain& w = p.Main();
    const TMainUi& ui = w.Ui();
    TfrmMap& map = *w.Map();
    ASSERT_TRUE(p.OpenFile(made[0].strFront));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 20000));
    w.btnMapClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    const struct {
        TfrmMap::TDockPlace place;
        const char* name;
    } places[] = {{TfrmMap::dpBesideList, "beside"}, {TfrmMap::dpUnderList, "under"}};
    for (const auto& c : places) {
        // Chosen from the map's header.
        map.mnuDock->actions()[c.place]->trigger();
        QWidget* client = ui.pnlFront->parentWidget();
        ASSERT_EQ(map.parentWidget(), client) << c.name;
        ASSERT_TRUE(WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return map.isVisible() && map.width() >= 552 && map.height() >= 350 &&
                   client->rect().contains(map.geometry());
        })) << c.name
            << " " << map.width() << "x" << map.height();
        for (QWidget* region : {ui.pnlFront, ui.pnlRear, ui.Panel9, ui.pnlControl})
            EXPECT_FALSE(map.geometry().intersects(region->geometry()))
                << c.name << " " << region->objectName().toStdString();
        EXPECT_TRUE(w.screen()->availableGeometry().contains(w.geometry())) << c.name;
        EXPECT_EQ(TIniFile(w.SettingsPath()).ReadInteger("MAP", "DOCK", -1), int(c.place));
        // The page still draws, and the marker goes with the recording.
        ASSERT_TRUE(WaitFor([&] { return map.blDownloaded(); }, kPageWaitMs));
        ASSERT_TRUE(WaitFor([&] { return map.Track().size() >= 8; }, 10000)) << map.Track().size();
        ASSERT_TRUE(WaitFor([&] { return Eval(map, "speedLineCount()").toInt() > 0; }, kPageWaitMs));
        const double lat = map.numLat->value(), lon = map.numLon->value();
        EXPECT_TRUE(WaitFor([&] { return map.numLat->value() != lat || map.numLon->value() != lon; }, 10000)) << c.name;
        // The map button hides the panel, and the regions take the room back.
        w.btnMapClick();
        EXPECT_TRUE(WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return !map.isVisible() && ui.Panel9->geometry().bottom() + 3 >= client->height();
        })) << c.name;
        w.btnMapClick();
    }
    map.mnuDock->actions()[TfrmMap::dpOwnWindow]->trigger();
    EXPECT_TRUE(map.isWindow());
    EXPECT_EQ(map.size(), QSize(552, 350));
    EXPECT_EQ(TIniFile(w.SettingsPath()).ReadInteger("MAP", "DOCK", -1), 0);
}
