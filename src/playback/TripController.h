#pragma once
// The trip that plays: the recordings around the current row that follow each
// other without a longer pause, played as one drive. The next recording of the
// trip is preloaded in both players so that it follows without a pause; the trip
// bar shows the whole trip and jumps to any moment of it; G-sensor jolts and event
// recordings are marked on the trip bar and the timeline, with moves to the
// previous and the next event.
#include "FileData.h"
#include "MapTrack.h"
#include "NowPlaying.h"
#include "PlaybackState.h"
#include "TripEvents.h"
#include "TripGrouping.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <map>
#include <vector>

class QSlider;

namespace vistrak {

class MyThreadData;
class TLoaderReports;
class TCatalogue;
class TImageButton;
class TTelemetryDisplay;
class TTextTables;
class TTimelineEventTicks;
class TTripBar;

struct TTripWidgets {
    QWidget* frmMain = nullptr;  // its caption names the playing file
    TTripBar* tripBar = nullptr;
    QSlider* trkBar = nullptr;  // the recording's timeline: its events are ticked on it
    TImageButton* btnPrevEvent = nullptr;
    TImageButton* btnNextEvent = nullptr;
};

struct TTripShared {
    TCatalogue* catalogue = nullptr;
    MyThreadData* loader = nullptr;
    TLoaderReports* loaderReports = nullptr;  // the loader's reports on the window thread
    TTelemetryDisplay* display = nullptr;     // may be null
    const QString* gstrMainCaption = nullptr;
    const TTextTables* texts = nullptr;  // the map's event label; may be null
};

// One recording of the playing trip, in order.
struct TTripFile {
    int row = -1;          // list row
    QString front;         // front file (the record's key)
    QString rear;          // separate rear file, or empty
    int64_t offsetMs = 0;  // from the start of the trip
    int64_t lengthMs = 0;
};

class TTripController : public QObject {
    Q_OBJECT
public:
    TTripController(const TTripWidgets& widgets, const TTripShared& shared, TNowPlaying& now, TPlayers& players,
                    TRecordingList& list, QObject* parent = nullptr);

    // The playing trip's recordings in order, each with its offset in the trip.
    std::vector<TTripFile> Recordings() const;
    // The playing position as a moment of the trip (ms), -1 when nothing plays.
    int64_t Position() const;
    // The trip's events, in time order (jolts of recordings whose telemetry is read).
    const std::vector<TTripEvent>& Events() const { return m_events; }

    // True while the map shows the whole trip (its points are seconds of the trip).
    bool MapShowsTrip() const { return m_now.Trip().Count() > 1; }
    // Plays the trip from `ms` after its start, in whichever recording holds it.
    void SeekTrip(int64_t ms);
    // The previous and the next event of the trip; false when there is none. Past
    // the trip's last event, the next event is looked for in the recordings that
    // follow in the list (their telemetry is read as the search reaches them).
    bool PreviousEvent();
    bool NextEvent();

    // Forgets the trip (a new source, a filter change, stop).
    void Reset();
    // A G-sensor jolt above this (g) is an event.
    void SetJoltThreshold(double g);

    // Length of a recording (from its container, remembered per file).
    int64_t LengthMs(const QString& file);

signals:
    // The trip's events changed (more telemetry was read).
    void EventsChanged();

private:
    void FrontOpened();
    void FrontNextFile(const QString& file, qint64 duration);
    void RecordRead(int index);
    // The next event at or after row `from` outside the trip: plays it, or waits
    // for the loader when a recording's telemetry has to be read first.
    bool NextEventFromRow(int from);
    // Plays `row` from `ms` after its start (the seek follows its open report).
    void PlayRowAt(int row, int64_t ms);
    // The rear channel of a row: its rear file, or the second video stream of a
    // front file that carries both channels; an empty file when it has none.
    struct TRearSource {
        QString file;
        int stream = -1;
    };
    TRearSource RearSourceOf(int row);
    const std::vector<int>& VideoStreamsOf(const QString& file);
    void FrontPosition(qint64 pts);
    void BuildTripAround(int row);
    void PreloadNext();
    void PreloadNextRear();
    // The file of the set's channel in `slot` (ExtraFilesOf) of a row, when it is there.
    QString ExtraSourceOf(int row, int slot) const;
    void PreloadNextExtra(int slot);
    // The event a camera wrote beside a recording of the trip: its moment on the
    // bar (when the recording's time holds it) and its place on the map.
    void AddCameraEvent(const TFileData& record, const TTripFile& file, std::vector<TTripEvent>& events,
                        QVector<TMapEventMarker>& placed) const;
    void ShowTelemetryOf(int index);
    void ReadTripTelemetry();
    void RefreshEvents();
    void UpdateTicks();
    int64_t TripStartOf(int row) const;
    bool JumpToEvent(int index);

    TTripWidgets m_w;
    TTripShared m_shared;
    TNowPlaying& m_now;
    TPlayers& m_players;
    TRecordingList& m_list;
    std::vector<TTripEvent> m_events;
    QVector<TMapEventMarker> m_placedEvents;  // handed to the map
    std::map<QString, int64_t> m_lengths;
    std::map<QString, std::vector<int>> m_videoStreams;
    double m_joltG = kDefaultJoltG;
    int m_eventSearchRow = -1;
    int m_tripReadIndex = -1;  // the trip's record the loader was asked to read last  // the next event is looked for
                               // from this row once it is read
    int64_t m_pendingSeekUs = -1;
    int m_pendingRow = -1;
    int m_graphIndex = -1;  // record whose sensor graph waits for its telemetry
    // The trip's track on the map: redrawn when the trip, its events or the number
    // of fixes read change.
    void ShowTripOnMap(size_t fixes);
    bool m_mapDirty = false;
    size_t m_mapFixes = 0;
    QPointer<TTimelineEventTicks> m_ticks;
};

}  // namespace vistrak
