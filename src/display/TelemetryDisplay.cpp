/*
 * Shows what a recording holds for a playback position on the widgets it is given and on an
 * optional map window. Sample arrays are read from a catalogue record once that record reports
 * itself complete. ShowTelemetryAt moves forward, with gintSecs as its guard, and ShowTelemetryNow
 * sets that guard back before calling it. Curves are painted into m_graph and reach the screen
 * through ShowGraphImage, while m_graphRecord and the saved marker position let a resize rebuild
 * the picture. As long as m_tripParts is not empty, a trip's track stands in for that of its
 * single records.
 */
#include "TelemetryDisplay.h"

#include "FileData.h"
#include "MapWindow.h"
#include "TelemetryText.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QLCDNumber>
#include <QLabel>
#include <QLocale>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace vistrak {

namespace {
// Calls back when the watched widget changes size.
class TResizeWatch : public QObject {
public:
    // The watched widget becomes the parent, so the watch dies with it at the latest.
    TResizeWatch(QWidget* watched, std::function<void()> resized) : QObject(watched), m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget already has its new size when this event arrives, so the callback can read
        // it. The base call returns false, which lets the widget handle the event as well.
        if (event->type() == QEvent::Resize) m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};
}  // namespace

TTelemetryDisplay::TTelemetryDisplay(const TTelemetryWidgets& widgets, TCatalogue& catalogue, TfrmMap* frmMap,
                                     const TTelemetrySettings& settings)
    : m_w(widgets), m_catalogue(catalogue), m_frmMap(frmMap), m_settings(settings)
{
    if (m_w.lblKMH) m_w.lblKMH->setDigitCount(3);
    if (m_w.imgSensor) {
        m_noTelemetry = new QLabel(m_w.imgSensor);
        m_noTelemetry->setObjectName("lblNoTelemetry");
        m_noTelemetry->setAlignment(Qt::AlignCenter);
        m_noTelemetry->setStyleSheet(
            "color: #e8ecf2; background: rgba(0,0,0,170); padding: 3px 8px; border-radius: 3px;");
        m_noTelemetry->hide();
        // The callback holds this, and the label may outlive the display, so the destructor has to
        // remove the watch.
        m_resizeWatch = new TResizeWatch(m_w.imgSensor, [this] { GraphResized(); });
    }
}

// If the graph label went first, it took the watch along and the QPointer is null, which makes the
// delete do nothing.
TTelemetryDisplay::~TTelemetryDisplay() { delete m_resizeWatch; }

void TTelemetryDisplay::GraphResized()
{
    // An unchanged size leaves the old picture in the image, so the clearing below is needed in
    // either case before curves are drawn.
    m_graph.SetSize(m_w.imgSensor->size(), m_w.imgSensor->devicePixelRatioF());
    m_graph.ClearSensorGraph();
    // The index was saved at an earlier draw, so its range and the record's state are checked
    // again here.
    if (m_graphRecord >= 0 && m_graphRecord < m_catalogue.Count() && m_catalogue[m_graphRecord].IsComplete())
        m_graph.DrawSensorGraph(m_catalogue[m_graphRecord].arrGSENGraph,
                                IsMP4File(QString::fromStdString(m_catalogue[m_graphRecord].Dir)));
    ShowGraphImage();
    PlaceMarker();
    // Setting the same text again centres the notice in the resized label.
    if (m_noTelemetry && m_noTelemetry->isVisible()) ShowNoTelemetry(m_noTelemetry->text());
}

void TTelemetryDisplay::PlaceMarker()
{
    QFrame* line = m_w.shpLine;
    if (!line) return;
    // The line spans the plot's height, at the position's place along its width.
    const int width = m_graph.Size().width();
    // MarkerLeft reckons with an image standing at left 15, so the label's real x minus 15 is
    // added. With the label at x 20, position 0 gives 5 + 45 = 50, which is the label's left edge
    // plus the 30 pixels to the left axis.
    const int top = m_w.imgSensor ? m_w.imgSensor->y() + 6 : line->y();
    const int height = m_w.imgSensor ? m_w.imgSensor->height() - 10 : line->height();
    const int left = m_w.imgSensor ? m_w.imgSensor->x() - 15 : 0;
    line->setGeometry(left + MarkerLeft(m_markerAt, m_markerMax, width), top, 1, height);
}

QString TTelemetryDisplay::ShowTelemetryAt(int64_t APTS)
{
    if (APTS == kNoTimePosition) return QStringLiteral("N/A");
    // Sample k holds second k of the recording, however long the recording is.
    const TPositionClock clock = PositionClock(APTS);
    // Clamped before the cast, as a huge position would not fit an int.
    const int s = static_cast<int>(std::min<int64_t>(clock.elapsed, INT32_MAX));

    const int index = gintArrIndex;
    if (index >= 0 && index < m_catalogue.Count()) {
        const TFileData& fd = m_catalogue[index];
        // The loader writes the arrays until it marks the record complete.
        const bool ready = fd.IsComplete();
        const int gpsCount = ready ? static_cast<int>(fd.arrGPSDATA.size()) : 0;
        // The test against gintSecs makes repeated calls within one second do nothing, and it
        // ignores positions before the second last shown. The size test comes first and keeps the
        // array access below in range.
        if (gpsCount > s && s > gintSecs && s >= 0 && HasTelemetryExtension(QString::fromStdString(fd.Dir))) {
            const TGPSDATA& gps = fd.arrGPSDATA[static_cast<size_t>(s)];
            // A record that could not be read keeps its second and shows nothing.
            const bool empty = IsEmptyFix(gps);
            // Without a readout value, or with an empty fix, the number already on the display
            // stays and so does the notice.
            if (const auto shown = SpeedReadoutValue(gps.usSpeed, m_settings.gintSpeedUnit);
                shown && m_w.lblKMH && !empty) {
                m_w.lblKMH->display(SpeedReadoutText(*shown));
                if (m_noTelemetry) m_noTelemetry->hide();
            }
            if (!empty && m_frmMap && m_frmMap->isVisible() &&
                IsMapPosition(gps.dwLat, gps.dwLon, m_settings.gdblDefaultLAT, m_settings.gdblDefaultLON)) {
                // gintSecs still holds the second shown before this one, so it must not be updated
                // until the map has been given it.
                m_frmMap->prDrawPolyLine(gps.dwLat, gps.dwLon, gintSecs);
                m_frmMap->numLat->setValue(gps.dwLat);
                m_frmMap->numLon->setValue(gps.dwLon);
            }
            // The second counts as shown even if its fix was empty or off the map, so it is not
            // tried again.
            gintSecs = s;
        }
    }
    return PositionTimeText(APTS);
}

void TTelemetryDisplay::ShowTelemetryNow(int64_t APTS)
{
    if (APTS == kNoTimePosition) return;
    // A moment without a fix shows no speed rather than the speed of another one.
    if (m_w.lblKMH) m_w.lblKMH->display(SpeedReadoutText(0));
    // One less than the wanted second lets it pass the forward test in ShowTelemetryAt. For fix 12
    // the guard becomes 11, and 12 > 11 holds even if 40 was shown before.
    gintSecs = static_cast<int>(std::min<int64_t>(FixIndexAt(APTS), INT32_MAX)) - 1;
    ShowTelemetryAt(APTS);
}

void TTelemetryDisplay::FitMapToTrack()
{
    const int index = gintArrIndex;
    if (!m_frmMap || index < 0 || index >= m_catalogue.Count()) return;
    const TFileData& fd = m_catalogue[index];
    if (!fd.IsComplete() || !HasTelemetryExtension(QString::fromStdString(fd.Dir))) return;
    QVector<QPointF> points;
    for (const TGPSDATA& gps : fd.arrGPSDATA)
        if (IsMapPosition(gps.dwLat, gps.dwLon, m_settings.gdblDefaultLAT, m_settings.gdblDefaultLON))
            points.append(QPointF(gps.dwLat, gps.dwLon));
    m_frmMap->prFitTrack(points);
    // This may draw a whole trip instead, if the record is one of its parts.
    ShowTrackOnMap(index);
}

void TTelemetryDisplay::ShowTrackOnMap(int Index)
{
    if (!m_frmMap) return;
    // The test for a negative Index matters because a part's default recordIndex is -1 and would
    // otherwise match a request to clear the map.
    for (const TTripPart& part : m_tripParts)
        if (Index >= 0 && part.recordIndex == Index) return DrawTripOnMap();
    // A record outside the trip ends the trip, so later calls no longer bring it back.
    m_tripParts.clear();
    QVector<TMapTrackPoint> track;
    if (Index >= 0 && Index < m_catalogue.Count()) {
        const TFileData& fd = m_catalogue[Index];
        if (fd.IsComplete() && HasTelemetryExtension(QString::fromStdString(fd.Dir))) {
            for (size_t k = 0; k < fd.arrGPSDATA.size(); ++k) {
                const TGPSDATA& gps = fd.arrGPSDATA[k];
                if (IsEmptyFix(gps) ||
                    !IsMapPosition(gps.dwLat, gps.dwLon, m_settings.gdblDefaultLAT, m_settings.gdblDefaultLON))
                    continue;
                // Speeds from kSpeedCap upwards count as 0 in the track's colouring.
                const double speed = gps.usSpeed >= kSpeedCap ? 0 : gps.usSpeed;
                // The point keeps k as its second although skipped fixes leave gaps: if fix 2 is
                // dropped, the indices run 0, 1, 3.
                track.append({gps.dwLat, gps.dwLon, speed, static_cast<int>(k)});
            }
        }
    }
    // An empty track is handed over too, as that is how the map gets cleared.
    m_frmMap->SetTrack(track, m_settings.gintSpeedUnit);
    m_frmMap->SetEventMarkers(m_cameraEvents);  // a trip's events before it go
}

void TTelemetryDisplay::SetCameraEvents(const QVector<TMapEventMarker>& markers)
{
    // Kept even without a map or track, because each later track drawing adds these markers again.
    m_cameraEvents = markers;
    if (!m_frmMap) return;
    // The trip's own event markers share one list with the camera's, so the trip is redrawn to
    // build that list anew.
    if (!m_tripParts.empty()) DrawTripOnMap();
    else m_frmMap->SetEventMarkers(m_cameraEvents);
}

void TTelemetryDisplay::ShowTripOnMap(const std::vector<TTripPart>& parts, const std::vector<int64_t>& eventsMs,
                                      const QString& eventLabel)
{
    m_tripParts = parts;
    m_tripEventsMs = eventsMs;
    m_tripEventLabel = eventLabel;
    // Empty parts only end the trip; the map keeps its present track until another one is set.
    if (!parts.empty()) DrawTripOnMap();
}

void TTelemetryDisplay::DrawTripOnMap()
{
    if (!m_frmMap) return;
    QVector<TMapTrackPoint> track;
    for (const TTripPart& part : m_tripParts) {
        if (part.recordIndex < 0 || part.recordIndex >= m_catalogue.Count()) continue;
        const TFileData& fd = m_catalogue[part.recordIndex];
        if (!fd.IsComplete() || !HasTelemetryExtension(QString::fromStdString(fd.Dir))) continue;
        // Whole seconds, with the remainder cut off: a part at 61500 ms starts at 61, so its fix 4
        // gets index 65.
        const int first = static_cast<int>(part.offsetMs / 1000);
        for (size_t k = 0; k < fd.arrGPSDATA.size(); ++k) {
            const TGPSDATA& gps = fd.arrGPSDATA[k];
            if (IsEmptyFix(gps) ||
                !IsMapPosition(gps.dwLat, gps.dwLon, m_settings.gdblDefaultLAT, m_settings.gdblDefaultLON))
                continue;
            const double speed = gps.usSpeed >= kSpeedCap ? 0 : gps.usSpeed;
            track.append({gps.dwLat, gps.dwLon, speed, first + static_cast<int>(k)});
        }
    }
    // An event sits at the last fix at or before its second.
    QVector<TMapEventMarker> markers;
    for (int64_t ms : m_tripEventsMs) {
        const int second = static_cast<int>(ms / 1000);
        const TMapTrackPoint* at = nullptr;
        // The last match in track order wins, which relies on parts being in the trip's order.
        // With points at 60, 61 and 64, an event at 63200 ms is second 63 and lands on 61. An
        // event before the first point gets no marker.
        for (const TMapTrackPoint& point : track)
            if (point.index <= second) at = &point;
        if (at) markers.append({at->lat, at->lon, m_tripEventLabel});
    }
    markers += m_cameraEvents;
    m_frmMap->SetTrack(track, m_settings.gintSpeedUnit);
    m_frmMap->SetEventMarkers(markers);
}

void TTelemetryDisplay::ShowMarkerAt(int64_t P, int64_t Max)
{
    // Remembered so that GraphResized can place the line again without a new position.
    m_markerAt = P;
    m_markerMax = Max;
    PlaceMarker();
    const int index = gintArrIndex;
    if (index < 0 || index >= m_catalogue.Count()) return;
    const TFileData& fd = m_catalogue[index];
    if (!fd.IsComplete()) return;
    const auto& points = fd.arrGSENGraph;
    const auto i = GraphPointIndex(P, Max, static_cast<int>(points.size()));
    // The line has moved by now, but the value labels keep their last texts when no point belongs
    // to the position.
    if (!i) return;
    const TGSensorData& g = points[static_cast<size_t>(*i)];
    const QChar sep = QLocale().decimalPoint().at(0);
    if (m_w.lblLR) m_w.lblLR->setText(GValueLabelText(g.x, sep));
    if (m_w.lblFR) m_w.lblFR->setText(GValueLabelText(g.y, sep));
    if (m_w.lblUD) m_w.lblUD->setText(GValueLabelText(g.z, sep));
}

void TTelemetryDisplay::ClearSensorGraph()
{
    // A maximum of 0 makes MarkerLeft return the left axis.
    m_markerAt = m_markerMax = 0;
    PlaceMarker();
    // Without a record, a later resize redraws the empty grid and no curves.
    m_graphRecord = -1;
    m_graph.ClearSensorGraph();
    ShowGraphImage();
    if (m_noTelemetry) m_noTelemetry->hide();
}

void TTelemetryDisplay::ResetReadouts()
{
    if (m_w.lblKMH) m_w.lblKMH->display(SpeedReadoutText(0));
    const QString zero = GValueLabelText(0, QLocale().decimalPoint().at(0));
    for (QLabel* label : {m_w.lblLR, m_w.lblFR, m_w.lblUD})
        if (label) label->setText(zero);
    // Second 0 is shown only if the guard lies below it.
    gintSecs = -1;
    ClearSensorGraph();
}

void TTelemetryDisplay::ShowNoTelemetry(const QString& text)
{
    if (!m_noTelemetry || !m_w.imgSensor) return;
    m_noTelemetry->setText(text);
    // The label must take its text's size first, since the centring below uses its width and
    // height.
    m_noTelemetry->adjustSize();
    m_noTelemetry->move((m_w.imgSensor->width() - m_noTelemetry->width()) / 2,
                        (m_w.imgSensor->height() - m_noTelemetry->height()) / 2);
    m_noTelemetry->show();
    m_noTelemetry->raise();
}

void TTelemetryDisplay::DrawSensorGraph(int Index)
{
    if (Index < 0 || Index >= m_catalogue.Count()) return;
    const TFileData& fd = m_catalogue[Index];
    if (!fd.IsComplete()) return;
    // The curves go over whatever the image holds, so a caller that wants them alone calls
    // ClearSensorGraph before.
    m_graph.DrawSensorGraph(fd.arrGSENGraph, IsMP4File(QString::fromStdString(fd.Dir)));
    m_graphRecord = Index;
    ShowGraphImage();
}

void TTelemetryDisplay::DrawGraphFrame()
{
    m_graph.DrawGraphFrame();
    ShowGraphImage();
}

void TTelemetryDisplay::SetSettings(const TTelemetrySettings& settings)
{
    m_settings = settings;
    ApplySpeedUnit();
}

void TTelemetryDisplay::ApplySpeedUnit()
{
    if (!m_w.lblSpeedUnit) return;
    const QString text = SpeedUnitText(m_settings.gintSpeedUnit);
    // A unit without a text leaves the label as it was.
    if (!text.isEmpty()) m_w.lblSpeedUnit->setText(text);
}

void TTelemetryDisplay::ShowGraphImage()
{
    // The label gets a snapshot, so later drawing in m_graph stays invisible until this runs
    // again.
    if (m_w.imgSensor) m_w.imgSensor->setPixmap(QPixmap::fromImage(m_graph.Image()));
}

}  // namespace vistrak
