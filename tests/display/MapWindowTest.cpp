// The map window in the real web engine: the page is loaded from a program
// folder made for each test, and what the page holds is read back with scripts.
#include "FileData.h"
#include "MapWindow.h"
#include "TelemetryDisplay.h"
#include "TextTables.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "GradientPanel.h"
#include "ImageButton.h"

using namespace vistrak;

namespace {

constexpr int kWaitMs = 30000;

// A program folder (its name has spaces) with the built page, marker and
// Leaflet, and settings whose tile server refuses connections at once.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& page = QString(), const QString& key = QString())
    {
        path = tmp.path() + QStringLiteral("/my viewer dir/");
        QDir().mkpath(path + QStringLiteral("env"));
        const QString bin = QStringLiteral(VISTRAK_BIN_DIR "/");
        if (page.isNull()) QFile::copy(bin + QStringLiteral("map.html"), path + QStringLiteral("map.html"));
        else if (page != QStringLiteral("<none>")) Write(QStringLiteral("map.html"), page.toUtf8());
        QFile::copy(bin + QStringLiteral("gmap_ufo.png"), path + QStringLiteral("gmap_ufo.png"));
        QFile::link(QFileInfo(bin + QStringLiteral("leaflet")).symLinkTarget().isEmpty()
                        ? bin + QStringLiteral("leaflet")
                        : QFileInfo(bin + QStringLiteral("leaflet")).symLinkTarget(),
                    path + QStringLiteral("leaflet"));
        Write(QStringLiteral("env/conf.ini"),
              QStringLiteral("[MAP]\nTILES=http://127.0.0.1:9/{z}/{x}/{y}.png\nKEY=%1\n").arg(key).toUtf8());
    }

    // The web engine writes the map profile's last files a moment after the window
    // goes: a removal that meets a new file fails, and is repeated until the folder is gone.
    ~ProgramFolder()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(tmp.path()).removeRecursively(); }, kWaitMs)) << "left behind";
    }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir tmp;
    QString path;
};

QVariant Eval(TfrmMap& map, const QString& script)
{
    QVariant result;
    bool done = false;
    map.WebBrowser->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << script.toStdString();
    return result;
}

bool WaitReady(TfrmMap& map)
{
    return QTest::qWaitFor([&] { return map.blDownloaded(); }, kWaitMs);
}

class MapWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PrepareWebEngineEnvironment();
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    void SetUp() override
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = QStringLiteral("ENG");
    }
    TTextTables texts;
};

}  // namespace

TEST_F(MapWindowTest, PositionsReachThePageWithTrackFlags)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    ASSERT_TRUE(map.PageError().isEmpty());
    // Before the page is ready: dropped.
    map.prDrawPolyLine(10, 20, 5);
    EXPECT_TRUE(map.JSFn().isEmpty());
    EXPECT_TRUE(map.blFirstLoad());
    ASSERT_TRUE(WaitReady(map));
    EXPECT_TRUE(map.Memo1->toPlainText().contains(QStringLiteral("DownloadComplete bFirstLoad True")));
    EXPECT_EQ(Eval(map, QStringLiteral("trackPointCount()")).toInt(), 0);

    map.prDrawPolyLine(37.558333, 127.004167, 5);
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.558333, 127.004167, 11, 1, 1)"));
    map.prDrawPolyLine(37.559, 127.005, 6);
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.559, 127.005, 11, 0, 0)"));
    map.prDrawPolyLine(37.56, 127.006, 7);
    EXPECT_EQ(Eval(map, QStringLiteral("trackPointCount()")).toInt(), 3);
    QVariantList pos = Eval(map, QStringLiteral("markerPosition()")).toList();
    ASSERT_EQ(pos.size(), 2);
    EXPECT_DOUBLE_EQ(pos[0].toDouble(), 37.56);
    EXPECT_DOUBLE_EQ(pos[1].toDouble(), 127.006);
    // The line on the map holds the same points.
    EXPECT_EQ(Eval(map, QStringLiteral("trackLine.getLatLngs().length")).toInt(), 3);

    // The start of a recording (last second shown 1 or less) begins a new track.
    for (int secs : {-1, 0, 1}) {
        map.prDrawPolyLine(35.1 + secs, 129.0, secs);
        EXPECT_TRUE(map.JSFn().endsWith(QStringLiteral(", 11, 1, 1)"))) << map.JSFn().toStdString();
        EXPECT_EQ(Eval(map, QStringLiteral("trackPointCount()")).toInt(), 1);
    }
    map.prDrawPolyLine(36.5, 129.5, 2);
    EXPECT_TRUE(map.JSFn().endsWith(QStringLiteral(", 11, 0, 0)")));
    EXPECT_EQ(Eval(map, QStringLiteral("trackPointCount()")).toInt(), 2);
    EXPECT_EQ(Eval(map, QStringLiteral("lastCall.join(',')")).toString(), QStringLiteral("36.5,129.5,11,0,0"));
}

TEST_F(MapWindowTest, MarkerImageFromAFolderWithSpacesAndOfflineNotice)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    EXPECT_TRUE(map.sHtml().contains(QStringLiteral("'file://") + dir.path + QStringLiteral("gmap_ufo.png'")));
    map.show();
    ASSERT_TRUE(WaitReady(map));
    EXPECT_EQ(Eval(map, QStringLiteral("typeof L")).toString(), QStringLiteral("object"));
    map.prDrawPolyLine(37.5, 127.0, 5);
    // The marker image loads from the folder with spaces.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Eval(map, QStringLiteral("marker && marker._icon && marker._icon.complete "
                                            "&& marker._icon.naturalWidth"))
                       .toInt() == 32;
        },
        kWaitMs));
    // The track line is drawn although no tile arrives, and the page says so.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Eval(map, QStringLiteral("getComputedStyle(document.getElementById('notice')).display"))
                       .toString() == QStringLiteral("block");
        },
        kWaitMs));
    EXPECT_EQ(Eval(map, QStringLiteral("document.getElementById('notice').textContent")).toString(),
              QStringLiteral("Map tiles are unavailable; the track is drawn without a map."));
    map.prDrawPolyLine(37.501, 127.001, 6);
    EXPECT_EQ(Eval(map, QStringLiteral("document.querySelectorAll('path.leaflet-interactive').length")).toInt(), 1);
    map.hide();
}

TEST_F(MapWindowTest, PageWithoutSetLatLagAndTwoKeys)
{
    ProgramFolder dir(QStringLiteral("<html><body><p id='k'>$MAPKEY$ and $MAPKEY$</p>"
                                     "<p id='m'></p><script>document.getElementById('m')"
                                     ".textContent = $MARKER$;</script></body></html>"),
                      QStringLiteral("Key-123_abc"));
    TfrmMap map(dir.path, texts);
    ASSERT_TRUE(WaitReady(map));
    EXPECT_EQ(Eval(map, QStringLiteral("document.getElementById('k').textContent")).toString(),
              QStringLiteral("Key-123_abc and Key-123_abc"));
    EXPECT_EQ(Eval(map, QStringLiteral("document.getElementById('m').textContent")).toString(),
              QStringLiteral("file://") + dir.path + QStringLiteral("gmap_ufo.png"));
    // No setLatLag on the page: nothing is raised and the page goes on answering.
    map.prDrawPolyLine(37.5, 127.0, 5);
    map.prDrawPolyLine(37.6, 127.1, 6);
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.6, 127.1, 11, 0, 0)"));
    EXPECT_EQ(Eval(map, QStringLiteral("typeof setLatLag")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(Eval(map, QStringLiteral("6 * 7")).toInt(), 42);
}

TEST_F(MapWindowTest, MissingPageIgnoresPositions)
{
    ProgramFolder dir(QStringLiteral("<none>"));
    TfrmMap map(dir.path, texts);
    EXPECT_FALSE(map.PageError().isEmpty());
    // A map window made after it loads its page meanwhile: one that had started
    // loading first would have loaded by then.
    ProgramFolder other;
    TfrmMap later(other.path, texts);
    ASSERT_TRUE(WaitReady(later));
    EXPECT_FALSE(map.blDownloaded());
    map.prDrawPolyLine(37.5, 127.0, 5);
    EXPECT_TRUE(map.JSFn().isEmpty());
}

TEST_F(MapWindowTest, WindowLayoutLanguageAndHiding)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    EXPECT_EQ(map.size(), QSize(552, 350));
    EXPECT_EQ(map.windowTitle(), QStringLiteral("Map view"));
    EXPECT_TRUE(map.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(map.testAttribute(Qt::WA_QuitOnClose));  // only the main window ends the program
    EXPECT_EQ(map.pnlTop->geometry(), QRect(0, 0, 552, 41));
    EXPECT_EQ(map.WebBrowser->geometry(), QRect(0, 41, 552, 309));
    EXPECT_EQ(map.Memo1->geometry(), QRect(560, 48, 217, 297));
    EXPECT_EQ(map.btnExit->geometry(), QRect(469, 7, 73, 28));
    EXPECT_EQ(map.btnExit->tag(), 153);
    EXPECT_EQ(map.numLat->decimals(), 6);
    EXPECT_TRUE(map.numLat->isReadOnly());

    // Shown: the current language; a switch while hidden waits for the next show.
    texts.gstrDefaultLang = QStringLiteral("KOR");
    map.show();
    EXPECT_EQ(map.Label2->text(), texts.Text(108));
    EXPECT_EQ(map.Label3->text(), texts.Text(109));
    EXPECT_EQ(map.btnExit->text(), texts.Text(153));
    map.btnExit->click();
    EXPECT_TRUE(map.isHidden());
    texts.gstrDefaultLang = QStringLiteral("ENG");
    EXPECT_EQ(map.Label2->text(), texts.Text(QStringLiteral("KOR"), 108));
    map.show();
    EXPECT_EQ(map.Label2->text(), QStringLiteral("Latitude"));
    // An unknown language changes nothing.
    texts.gstrDefaultLang = QStringLiteral("XYZ");
    map.prApplyLang();
    EXPECT_EQ(map.Label2->text(), QStringLiteral("Latitude"));

    // Closing hides; the window lives on.
    QPointer<TfrmMap> alive(&map);
    EXPECT_TRUE(map.close() == false || map.isHidden());
    EXPECT_TRUE(map.isHidden());
    EXPECT_FALSE(alive.isNull());
    TfrmMap::prWriteMapRegistry();
}

TEST_F(MapWindowTest, SpeedReadoutDrivesTheMap)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    ASSERT_TRUE(WaitReady(map));

    QWidget panel;
    auto* kmh = new QLCDNumber(3, &panel);
    auto* unit = new QLabel(&panel);
    auto* img = new QLabel(&panel);
    auto* line = new QFrame(&panel);
    auto* lr = new QLabel(&panel);
    auto* fr = new QLabel(&panel);
    auto* ud = new QLabel(&panel);
    TCatalogue catalogue;
    TTelemetryDisplay display(TTelemetryWidgets{kmh, unit, img, line, lr, fr, ud}, catalogue, &map,
                              TTelemetrySettings{0, 0, 0});
    TFileData& fd = catalogue.Append("/c/REC.MOV", "/c/REC.MOV");
    for (int i = 0; i < 10; ++i) {
        TGPSDATA g;
        g.usSpeed = 50 + i;
        g.dwLat = (i == 4) ? 0 : 37.5 + i * 0.001;  // second 4 lies on the default latitude
        g.dwLon = 127.0 + i * 0.001;
        fd.arrGPSDATA.push_back(g);
    }
    fd.SetComplete();
    display.SetRecord(0);
    auto at = [](int s) { return int64_t(s) * 1000000 + 500000; };

    // Hidden window: no point, number boxes unchanged, the second advances.
    display.ShowTelemetryAt(at(0));
    EXPECT_TRUE(map.JSFn().isEmpty());
    EXPECT_EQ(map.numLat->value(), 0.0);
    EXPECT_EQ(display.gintSecs, 0);
    EXPECT_EQ(kmh->intValue(), 50);

    map.show();
    display.gintSecs = -1;  // a new recording
    display.ShowTelemetryAt(at(1));
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.501, 127.001, 11, 1, 1)"));
    EXPECT_DOUBLE_EQ(map.numLat->value(), 37.501);
    EXPECT_DOUBLE_EQ(map.numLon->value(), 127.001);
    display.ShowTelemetryAt(at(2));  // gintSecs was 1: still the start of the recording
    EXPECT_TRUE(map.JSFn().endsWith(QStringLiteral("11, 1, 1)")));
    display.ShowTelemetryAt(at(3));
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.503, 127.003, 11, 0, 0)"));
    display.ShowTelemetryAt(at(4));  // latitude 0 = default: not drawn, speed shown
    EXPECT_EQ(map.JSFn(), QStringLiteral("setLatLag(37.503, 127.003, 11, 0, 0)"));
    EXPECT_EQ(kmh->intValue(), 54);
    EXPECT_EQ(display.gintSecs, 4);
    display.ShowTelemetryAt(at(5));
    EXPECT_EQ(Eval(map, QStringLiteral("trackPointCount()")).toInt(), 3);  // seconds 2, 3, 5
    map.hide();
}

TEST(MapWindowPlace, BesideTheMainWindowElseOverTheListNeverOverTheFrontView)
{
    const QSize map(552, 380);
    struct Case {
        const char* name;
        QRect screen, main;
        QPoint expected;  // (-1,-1): only "not over the front view" is required
    } cases[] = {
        {"room at the right", QRect(0, 0, 1920, 1080), QRect(0, 100, 1200, 620), QPoint(1206, 100)},
        {"room at the left only", QRect(0, 0, 1920, 1080), QRect(700, 100, 1200, 620), QPoint(142, 100)},
        {"room below only", QRect(0, 0, 1600, 1200), QRect(200, 60, 1200, 620), QPoint(200, 686)},
        {"room above only", QRect(0, 0, 1600, 1200), QRect(200, 500, 1200, 620), QPoint(200, 114)},
        {"centred on full HD", QRect(0, 0, 1920, 1080), QRect(360, 230, 1200, 620), QPoint(-1, -1)},
        {"screen as wide as the window", QRect(0, 0, 1280, 1024), QRect(40, 100, 1200, 620), QPoint(-1, -1)},
        {"laptop screen", QRect(0, 0, 1366, 768), QRect(83, 74, 1200, 620), QPoint(794, 314)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect front(c.main.topLeft() + QPoint(5, 75), QSize(700, 393));
        const QPoint at = MapWindowPlace(c.screen, c.main, front, map);
        if (c.expected != QPoint(-1, -1)) {
            EXPECT_EQ(at, c.expected);
        }
        const QRect placed(at, map);
        EXPECT_FALSE(placed.intersects(front)) << at.x() << "," << at.y();
        EXPECT_TRUE(c.screen.contains(placed)) << at.x() << "," << at.y();
    }
}

TEST(MapWindowPlace, TheMainWindowMovesAsideOnlyWhereThatMakesRoom)
{
    const QSize map(552, 380);
    const struct {
        const char* name;
        QRect screen, main;
        std::optional<QPoint> expected;
    } cases[] = {
        {"centred on full HD", QRect(0, 0, 1920, 1080), QRect(360, 230, 1200, 620), QPoint(81, 230)},
        {"room at the right already", QRect(0, 0, 1920, 1080), QRect(0, 100, 1200, 620), std::nullopt},
        {"room below already", QRect(0, 0, 1600, 1200), QRect(200, 60, 1200, 620), std::nullopt},
        {"too narrow for both", QRect(0, 0, 1366, 768), QRect(83, 74, 1200, 620), std::nullopt},
        {"second screen", QRect(1920, 0, 1920, 1080), QRect(2280, 230, 1200, 620), QPoint(2001, 230)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moved = MainWindowPlaceBesideMap(c.screen, c.main, map);
        EXPECT_EQ(moved, c.expected);
        if (!moved) continue;
        // Then the map's place is beside the moved window, on the screen.
        const QRect main(*moved, c.main.size());
        const QPoint at = MapWindowPlace(c.screen, main, QRect(main.topLeft() + QPoint(5, 75), QSize(700, 393)), map);
        EXPECT_FALSE(QRect(at, map).intersects(main));
        EXPECT_TRUE(c.screen.contains(QRect(at, map)));
    }
}

TEST_F(MapWindowTest, OpeningFitsTheWholeTrackThenFollowsTheMarker)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    map.show();
    const QVector<QPointF> track{{37.50, 127.00}, {37.52, 127.03}, {37.55, 127.01}, {37.58, 127.06}};
    map.prFitTrack(track);  // before the page is ready: kept and sent when it is
    ASSERT_TRUE(WaitReady(map));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval(map, QStringLiteral("fitted")).toBool(); }, kWaitMs));
    for (const QPointF& p : track)
        EXPECT_TRUE(
            Eval(map, QStringLiteral("map.getBounds().contains(L.latLng(%1, %2))").arg(p.x()).arg(p.y())).toBool())
            << p.x() << "," << p.y();
    EXPECT_EQ(Eval(map, QStringLiteral("wholeTrack.getLatLngs().length")).toInt(), 4);
    const int zoom = Eval(map, QStringLiteral("map.getZoom()")).toInt();
    EXPECT_LT(zoom, 15) << "the whole track, not street level";
    // The first position of the recording pans to the marker at the fitted zoom.
    map.prDrawPolyLine(37.58, 127.06, -1);
    EXPECT_EQ(Eval(map, QStringLiteral("map.getZoom()")).toInt(), zoom);
    EXPECT_TRUE(Eval(map, QStringLiteral("map.getBounds().contains(marker.getLatLng())")).toBool());
    map.prDrawPolyLine(37.40, 126.90, 2);  // outside the fitted track: followed
    EXPECT_TRUE(Eval(map, QStringLiteral("map.getBounds().contains(marker.getLatLng())")).toBool());
    map.hide();
}

TEST_F(MapWindowTest, HeaderDragMovesTheWindow)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    map.move(100, 100);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    const QPoint start = map.pos();
    const QPoint grab = map.pnlTop->mapToGlobal(QPoint(300, 20));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(map.pnlTop->mapFromGlobal(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(map.pnlTop, &e);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(120, 70), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(120, 70), Qt::NoButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.pos() == start + QPoint(120, 70); }, 3000))
        << map.pos().x() << "," << map.pos().y();
    map.hide();
}

namespace {

// The point in the view's coordinates where the page draws a place.
QPoint PagePoint(TfrmMap& map, double lat, double lon)
{
    const QVariantList xy =
        Eval(map, QStringLiteral("(function(){var p=map.latLngToContainerPoint(L.latLng(%1,%2));return [p.x,p.y];})()")
                      .arg(lat, 0, 'g', 12)
                      .arg(lon, 0, 'g', 12))
            .toList();
    return xy.size() == 2 ? QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())) : QPoint(-1, -1);
}

// A left click on the web view as a user's: to the widget that takes its input.
void ClickPage(TfrmMap& map, const QPoint& at)
{
    QWidget* input = map.WebBrowser->focusProxy() ? map.WebBrowser->focusProxy() : map.WebBrowser;
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
}

// A track of 12 fixes going north-east, 10 to 130 km/h.
QVector<TMapTrackPoint> SampleTrack()
{
    QVector<TMapTrackPoint> track;
    for (int k = 0; k < 12; ++k) track.append({37.50 + 0.002 * k, 127.00 + 0.003 * k, 10.0 + 11.0 * k, 100 + k});
    return track;
}

}  // namespace

TEST_F(MapWindowTest, SpeedColouredTrackWithLegendEventsAndPosition)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    map.show();
    const QVector<TMapTrackPoint> track = SampleTrack();
    map.SetTrack(track, 1);  // mi/h; before the page is ready: kept
    map.SetEventMarkers({{37.51, 127.015, QStringLiteral("jolt")}, {37.52, 127.03, QString()}});
    ASSERT_TRUE(WaitReady(map));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval(map, QStringLiteral("speedLineCount()")).toInt() > 0; }, kWaitMs));
    EXPECT_EQ(Eval(map, QStringLiteral("speedPoints.length")).toInt(), 12);
    EXPECT_EQ(Eval(map, QStringLiteral("eventCount()")).toInt(), 2);
    // One line per run of one colour, each stretch in the colour of the point it
    // starts at: 10..131 km/h are 6..81 mi/h, bands 0 0 0 1 1 2 2 2 3 3 3 4.
    EXPECT_EQ(Eval(map, QStringLiteral("speedLineCount()")).toInt(), 4);
    for (const TMapTrackPoint& p : track)
        EXPECT_TRUE(
            Eval(map, QStringLiteral("map.getBounds().contains(L.latLng(%1, %2))").arg(p.lat).arg(p.lon)).toBool());
    EXPECT_EQ(Eval(map, QStringLiteral("legendText()")).toString(),
              QStringLiteral("Speed (mi/h)0-2020-4040-6060-8080+"));

    // The legend follows the unit and the language.
    texts.gstrDefaultLang = QStringLiteral("JAP");
    map.prApplyLang();
    map.SetTrack(track, 0);
    EXPECT_EQ(Eval(map, QStringLiteral("legendText()")).toString(),
              QString::fromUtf8("速度 (km/h)0-3030-6060-9090-120120+"));

    map.SetPosition(37.53, 127.02);
    const QVariantList pos = Eval(map, QStringLiteral("markerPosition()")).toList();
    ASSERT_EQ(pos.size(), 2);
    EXPECT_DOUBLE_EQ(pos[0].toDouble(), 37.53);
    // Far outside the view: the map follows.
    map.SetPosition(36.0, 126.0);
    EXPECT_TRUE(Eval(map, QStringLiteral("map.getBounds().contains(L.latLng(36.0, 126.0))")).toBool());

    // An empty track clears the lines and the legend.
    map.SetTrack({}, 0);
    EXPECT_EQ(Eval(map, QStringLiteral("speedLineCount()")).toInt(), 0);
    EXPECT_EQ(Eval(map, QStringLiteral("legendText()")).toString(), QString());
    map.hide();
}

TEST_F(MapWindowTest, AClickNearTheTrackReportsTheNearestPointsIndex)
{
    ProgramFolder dir;
    TfrmMap map(dir.path, texts);
    map.move(40, 40);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    ASSERT_TRUE(WaitReady(map));
    const QVector<TMapTrackPoint> track = SampleTrack();
    map.SetTrack(track, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval(map, QStringLiteral("speedLineCount()")).toInt() > 0; }, kWaitMs));
    QList<int> clicked;
    QObject::connect(&map, &TfrmMap::TrackPointClicked, &map, [&](int index) { clicked << index; });

    struct Case {
        int fix;        // the fix clicked near
        QPoint offset;  // pixels off the fix, still on the drawn line's width
    } cases[] = {{3, {0, 0}}, {7, {3, -2}}, {0, {1, 1}}, {11, {-2, 2}}};
    for (const Case& c : cases) {
        const QPoint at = PagePoint(map, track[c.fix].lat, track[c.fix].lon) + c.offset;
        ASSERT_TRUE(map.WebBrowser->rect().contains(at)) << at.x() << "," << at.y();
        clicked.clear();
        ClickPage(map, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 5000)) << "fix " << c.fix;
        if (!clicked.isEmpty()) {
            EXPECT_EQ(clicked.first(), track[c.fix].index);
        }
    }
    // A click far from the track reports nothing: the report of a click near the
    // track made after it is the first to come.
    clicked.clear();
    const QPoint a = PagePoint(map, track[3].lat, track[3].lon);
    const QPoint b = PagePoint(map, track[4].lat, track[4].lon);
    const QPoint dir2 = b - a;
    const QPoint away = a + QPoint(dir2.y(), -dir2.x()) * 3;  // across the track, three steps off
    if (map.WebBrowser->rect().contains(away)) {
        ClickPage(map, away);
        ClickPage(map, a);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 5000));
        EXPECT_EQ(clicked, QList<int>{track[3].index}) << "the click away reported a point";
    }
    map.hide();
}

namespace {

// A tile server on the loopback: any GET answers with one PNG tile that may be
// kept for a day. Counts the requests it served.
class TileServer : public QObject {
public:
    TileServer()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(180, 210, 160));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().startsWith("GET ")) return;
                    ++served;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: public, max-age=86400\r\n"
                        "Content-Length: " +
                        QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Template() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
    }
    void Close() { m_server.close(); }
    int served = 0;

private:
    QTcpServer m_server;
    QByteArray m_png;
};

int LoadedTiles(TfrmMap& map)
{
    return Eval(map, QStringLiteral("document.querySelectorAll('img.leaflet-tile-loaded').length")).toInt();
}

// Files of the web engine's HTTP cache under its folder: one "HASH_0" file per kept
// response, and the index ("the-real-index"), written again when the cache shuts down.
QFileInfoList CacheFiles(const QString& folder, const QString& pattern)
{
    QFileInfoList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.fileInfo();
    }
    return files;
}

}  // namespace

TEST_F(MapWindowTest, TilesLoadedOnceServeTheNextRunWithoutTheNetwork)
{
    ProgramFolder dir;
    int tiles = 0;
    QString cache;
    QDateTime closed;
    {
        TileServer server;
        dir.Write(QStringLiteral("env/conf.ini"),
                  QStringLiteral("[MAP]\nTILES=%1\nCACHEMB=20\n").arg(server.Template()).toUtf8());
        TfrmMap map(dir.path, texts);
        map.show();
        ASSERT_TRUE(WaitReady(map));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (tiles = LoadedTiles(map)) >= 4 && server.served >= tiles; }, kWaitMs))
            << tiles << " tiles, " << server.served << " served";
        // The tiles' cache entries are on disk.
        cache = map.Profile()->cachePath();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CacheFiles(cache, QStringLiteral("*_0")).size() >= tiles; }, kWaitMs))
            << CacheFiles(cache, QStringLiteral("*_0")).size() << " entries for " << tiles << " tiles";
        map.hide();
        closed = QDateTime::currentDateTime();
    }
    // The next run, once the first window's cache has shut down (its index written
    // again); the server is gone (nothing listens on its port any more).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QFileInfoList index = CacheFiles(cache, QStringLiteral("the-real-index"));
            return !index.isEmpty() && index.first().lastModified() >= closed;
        },
        kWaitMs));
    TfrmMap map(dir.path, texts);
    map.show();
    ASSERT_TRUE(WaitReady(map));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LoadedTiles(map) >= tiles; }, 10000))
        << LoadedTiles(map) << " of " << tiles;
    EXPECT_FALSE(Eval(map, QStringLiteral("document.getElementById('notice').style.display === 'block'")).toBool())
        << "a tile failed to load";
    map.hide();
}

TEST_F(MapWindowTest, TilesAreKeptInTheProfilesDiskCacheWithinTheSetSize)
{
    ProgramFolder dir;
    dir.Write(QStringLiteral("env/conf.ini"), "[MAP]\nTILES=http://127.0.0.1:9/{z}/{x}/{y}.png\nCACHEMB=3\n");
    TfrmMap map(dir.path, texts);
    QWebEngineProfile* profile = map.Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
    EXPECT_EQ(profile->httpCacheMaximumSize(), 3 * 1024 * 1024);
    EXPECT_TRUE(profile->cachePath().startsWith(QDir::cleanPath(dir.path))) << profile->cachePath().toStdString();
    ASSERT_TRUE(WaitReady(map));
}
