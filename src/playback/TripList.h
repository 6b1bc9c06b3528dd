#pragma once
// The recording list grouped by trip: while "group by trip" is on, a table of the
// trips of all listed recordings (start, length, distance, recordings) over the
// list. The table follows the list: a new source or a filter change lists new
// rows, and the table is worked out again for them. The recordings' lengths
// (read from their containers) and the trips' distances (from the GPS fixes read
// so far) are worked out on a worker thread, a trip at a time, and the table
// fills in as they come. A click on a trip focuses its first recording.
#include "PlaybackState.h"
#include "TelemetryTypes.h"
#include "TripGrouping.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QTableView;

namespace vistrak {

class TCatalogue;
class TRecordingListModel;
class TTextTables;
class TTripListModel;

struct TTripListWidgets {
    QAbstractButton* chkTrips = nullptr;  // the list grouped by trip, off by default
    QTableView* grdTrips = nullptr;       // the trips, over the recording list while grouped
    QTableView* grdFiles = nullptr;       // the recording list
};

// One trip as the worker found it, with the lengths it had to read for it.
struct TTripFound {
    TTrip trip;
    QString startText;                                 // the list's date time of its first recording
    std::vector<std::pair<QString, int64_t>> lengths;  // files read: length in ms
};

class TTripList : public QObject {
    Q_OBJECT
public:
    // files: the recording list's model; catalogue: the records whose GPS fixes
    // give the distances (read on the window thread only).
    TTripList(const TTripListWidgets& widgets, TRecordingListModel& files, const TCatalogue& catalogue,
              const TTextTables& texts, QObject* parent = nullptr);
    ~TTripList() override;  // stops the worker's work and waits for it

    // Shows the table over the list (worked out for the rows listed now) or hides it.
    void SetGrouping(bool on);
    bool Grouped() const { return m_grouped; }
    TTripListModel* Model() const { return m_trips; }
    // The table's captions in the current language.
    void ApplyTexts();
    // Works the distances out again from the GPS fixes read so far (call it on the
    // window thread once the telemetry of more recordings is read). Nothing while
    // the list is not grouped; after the work under way when one is.
    void RefreshDistances();
    // True while the worker works on the table.
    bool Working() const { return m_working; }

signals:
    // The table holds every trip of the list, with the lengths and distances known
    // when the work began.
    void TripsWorkedOut();

    // The worker's reports, queued to the window thread: trip `index` of work
    // `job`, and the end of that work with the number of trips it found.
    void WorkerFoundTrip(int job, int index, const vistrak::TTripFound& found);
    void WorkerDone(int job, int count);

protected:
    // The trips' height follows the list's room.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TJobRow {
        int row = -1;
        int64_t startMs = 0;
        QString file;
        QString startText;
        int64_t lengthMs = -1;        // -1: to be read from the file
        std::vector<TGPSDATA> fixes;  // of a record whose telemetry is read
    };

    void ListChanged();
    void StartWork(bool clearTable);
    void Work(int job, const std::vector<TJobRow>& rows);
    void TripFound(int job, int index, const TTripFound& found);
    void WorkDone(int job, int count);
    void Place();
    void ApplyPlaces();

    TTripListWidgets m_w;
    TRecordingListModel& m_files;
    TRecordingList m_list;
    const TCatalogue& m_catalogue;
    const TTextTables& m_texts;
    TTripListModel* m_trips;
    bool m_grouped = false;

    std::map<QString, int64_t> m_lengths;  // read so far, per file
    // The work the table waits for; the worker gives up work that is no longer it.
    std::shared_ptr<std::atomic<int>> m_job = std::make_shared<std::atomic<int>>(0);
    bool m_working = false;
    bool m_refreshAfter = false;  // distances asked for while the worker works
    QThreadPool m_pool;           // one worker thread
};

}  // namespace vistrak

Q_DECLARE_METATYPE(vistrak::TTripFound)
