#pragma once
// The telemetry display of the main window: the speed readout, the time text,
// map positions, the G-sensor graph and its marker line with the sensor values.
// The main window owns it and hands it its widgets; the playback controller
// calls ShowTelemetryAt once per whole second of position and ShowMarkerAt on
// every timeline change.
#include "MapTrack.h"
#include "SensorGraph.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

class QFrame;
class QLabel;
class QLCDNumber;

namespace vistrak {

class TCatalogue;
class TfrmMap;

struct TTelemetrySettings {
    int gintSpeedUnit = 0;  // 0 km/h, 1 mi/h, 2 knots
    double gdblDefaultLAT = 0;
    double gdblDefaultLON = 0;
};

struct TTelemetryWidgets {
    QLCDNumber* lblKMH = nullptr;  // three digits
    QLabel* lblSpeedUnit = nullptr;
    QLabel* imgSensor = nullptr;  // shows the graph image, 565 x 65 or larger
    QFrame* shpLine = nullptr;    // marker line, same parent as imgSensor
    QLabel* lblLR = nullptr;
    QLabel* lblFR = nullptr;
    QLabel* lblUD = nullptr;
};

class TTelemetryDisplay {
public:
    ~TTelemetryDisplay();
    // frmMap may be null (no map window).
    TTelemetryDisplay(const TTelemetryWidgets& widgets, TCatalogue& catalogue, TfrmMap* frmMap,
                      const TTelemetrySettings& settings);

    // The catalogue record of the recording shown (-1: none); the readouts show
    // it from now on.
    void SetRecord(int index) { gintArrIndex = index; }
    int Record() const { return gintArrIndex; }

    // Speed readout and map point for position APTS (µs) of the recording shown;
    // returns the time label's text. The speed and the map move forward within a
    // recording: a second is shown once.
    QString ShowTelemetryAt(int64_t APTS);
    // The same, for a position that was just sought or opened: the fix of APTS is
    // shown at once, also when it lies before the one shown last.
    void ShowTelemetryNow(int64_t APTS);
    // Marker line and sensor values for timeline position P of a timeline with maximum Max.
    void ShowMarkerAt(int64_t P, int64_t Max);

    // Hands the map window the whole track of the recording at gintArrIndex
    // (positions at the "no position" point left out), once its telemetry is read.
    void FitMapToTrack();
    // Hands the map window the track of the recording at Index coloured by speed
    // (one point per GPS second, the point's index being that second); -1 or a
    // recording without positions clears it.
    void ShowTrackOnMap(int Index);
    // The track of a trip on the map: the fixes of each record in the trip's order,
    // each point indexed by its second from the start of the trip, and a marker at
    // the fix of each event (ms from the start of the trip). Records not yet read
    // add nothing.
    struct TTripPart {
        int recordIndex = -1;
        int64_t offsetMs = 0;
    };
    // While a trip is shown, ShowTrackOnMap of one of its records shows the trip
    // again; no parts ends the trip's track (nothing is drawn until the next track).
    void ShowTripOnMap(const std::vector<TTripPart>& parts, const std::vector<int64_t>& eventsMs,
                       const QString& eventLabel);
    // Events at the places a camera wrote for them, shown on the map beside the
    // track of the recording or trip that plays (none: no such events).
    void SetCameraEvents(const QVector<TMapEventMarker>& markers);

    // Empty graph; the marker returns to the left axis.
    void ClearSensorGraph();
    // Nothing playing: speed 000, sensor values 0.000, empty graph, no notice;
    // the next recording starts from its first second.
    void ResetReadouts();
    // A short text over the graph while the recording plays without telemetry;
    // it goes when a speed is shown or the graph is cleared.
    void ShowNoTelemetry(const QString& text);
    QLabel* NoTelemetryLabel() const { return m_noTelemetry; }
    // Curves of the catalogue entry at Index over the graph.
    void DrawSensorGraph(int Index);
    void DrawGraphFrame();

    // New settings (speed unit, default position); the unit label follows.
    void SetSettings(const TTelemetrySettings& settings);
    const TTelemetrySettings& Settings() const { return m_settings; }
    // Sets lblSpeedUnit to the unit's text.
    void ApplySpeedUnit();

    const TSensorGraph& Graph() const { return m_graph; }

    // The GPS second last shown; -1 after a recording is opened (the playback
    // controller sets it then).
    int gintSecs = -1;

private:
    int gintArrIndex = -1;
    void DrawTripOnMap();
    std::vector<TTripPart> m_tripParts;
    std::vector<int64_t> m_tripEventsMs;
    QVector<TMapEventMarker> m_cameraEvents;
    QString m_tripEventLabel;
    void ShowGraphImage();
    // The graph label took another size: the graph is drawn again at that size.
    void GraphResized();
    void PlaceMarker();

    TTelemetryWidgets m_w;
    TCatalogue& m_catalogue;
    TfrmMap* m_frmMap;
    TTelemetrySettings m_settings;
    TSensorGraph m_graph;
    QLabel* m_noTelemetry = nullptr;
    QPointer<QObject> m_resizeWatch;  // a child of the graph label
    int m_graphRecord = -1;           // whose curves the graph shows; -1 none
    int64_t m_markerAt = 0, m_markerMax = 0;
};

}  // namespace vistrak
