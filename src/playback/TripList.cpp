#include "TripList.h"

#include "ElidedTips.h"
#include "FileData.h"
#include "PathBytes.h"
#include "RecordingLength.h"
#include "RecordingListModel.h"
#include "TextTables.h"
#include "TripListModel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QTableView>

#include <algorithm>

namespace vistrak {

namespace {
// Text tags of the trip table's captions, in column order.
constexpr int kCaptionTags[] = {254, 255, 256, 257};
}  // namespace

TTripList::TTripList(const TTripListWidgets& widgets, TRecordingListModel& files, const TCatalogue& catalogue,
                     const TTextTables& texts, QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_files(files),
      m_list(widgets.grdFiles, files),
      m_catalogue(catalogue),
      m_texts(texts),
      m_trips(new TTripListModel(this))
{
    setObjectName("tripList");
    qRegisterMetaType<TTripFound>();
    m_pool.setMaxThreadCount(1);
    connect(this, &TTripList::WorkerFoundTrip, this, &TTripList::TripFound, Qt::QueuedConnection);
    connect(this, &TTripList::WorkerDone, this, &TTripList::WorkDone, Qt::QueuedConnection);

    // Every change of the listed rows: a new source (media dialog, a path handed
    // over by a second start, a drop) or a filter change.
    connect(&m_files, &QAbstractItemModel::modelReset, this, &TTripList::ListChanged);
    connect(&m_files, &QAbstractItemModel::rowsInserted, this, &TTripList::ListChanged);
    connect(&m_files, &QAbstractItemModel::rowsRemoved, this, &TTripList::ListChanged);

    if (m_w.grdTrips) {
        m_w.grdTrips->setModel(m_trips);
        ShowElidedTextTips(m_w.grdTrips);
        // The start in full (Place fits it); the other columns share the rest.
        m_w.grdTrips->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_w.grdTrips->horizontalHeader()->setSectionResizeMode(TTripListModel::colStart, QHeaderView::Interactive);
        m_w.grdTrips->hide();
        connect(m_w.grdTrips, &QTableView::clicked, this, [this](const QModelIndex& index) {
            if (!index.isValid() || index.row() >= m_trips->rowCount()) return;
            const TTrip& trip = m_trips->TripAt(index.row());
            if (trip.rows.empty()) return;
            m_list.Focus(trip.rows.front());
            m_list.View()->scrollTo(m_list.View()->currentIndex(), QAbstractItemView::PositionAtTop);
        });
    }
    if (m_w.chkTrips) connect(m_w.chkTrips, &QAbstractButton::toggled, this, &TTripList::SetGrouping);
    if (m_w.grdFiles && m_w.grdFiles->parentWidget()) m_w.grdFiles->parentWidget()->installEventFilter(this);
    // The table's height follows its rows (after the view has taken them).
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_trips, signal, this, &TTripList::Place);
    connect(m_trips, &QAbstractItemModel::modelReset, this, &TTripList::Place);
    connect(m_trips, &QAbstractItemModel::dataChanged, this, &TTripList::Place);
}

TTripList::~TTripList()
{
    m_job->fetch_add(1);  // the worker gives up between two files
    m_pool.waitForDone();
}

void TTripList::ApplyTexts()
{
    QStringList captions;
    for (int tag : kCaptionTags) captions << m_texts.Text(tag);
    for (const QString& c : captions)
        if (c.isEmpty()) return;
    m_trips->SetCaptions(captions);
}

void TTripList::SetGrouping(bool on)
{
    QTableView* files = m_w.grdFiles;
    QTableView* trips = m_w.grdTrips;
    if (!trips || !files || on == m_grouped) return;
    m_grouped = on;
    if (on) {
        ApplyTexts();
        // Worked out afresh: the distances of recordings whose telemetry was read
        // since the table was last shown count too.
        StartWork(true);
        Place();
        trips->show();
    } else {
        trips->hide();  // the list's layout gives the recordings the whole room again
    }
    ApplyPlaces();
}

void TTripList::ApplyPlaces()
{
    // The tables take their places now, not at the next turn of the event loop.
    if (QLayout* room = m_w.grdFiles->parentWidget()->layout()) room->activate();
}

bool TTripList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_w.grdFiles && watched == m_w.grdFiles->parentWidget()) Place();
    return QObject::eventFilter(watched, event);
}

void TTripList::Place()
{
    if (!m_grouped) return;
    // The trips take the top of the list's room (half of it at most), the
    // recordings the rest.
    const int room = m_w.grdFiles->parentWidget()->height();
    const int height = std::min(room / 2, 24 + 22 * std::max(1, m_trips->rowCount()));
    m_w.grdTrips->setFixedHeight(height);
    ApplyPlaces();
    m_w.grdTrips->resizeColumnToContents(TTripListModel::colStart);
}

void TTripList::ListChanged()
{
    // Work under way was for rows that are gone; a hidden table is worked out
    // when it is shown.
    m_job->fetch_add(1);
    m_working = false;
    m_refreshAfter = false;
    if (m_grouped) StartWork(true);
}

void TTripList::RefreshDistances()
{
    if (!m_grouped) return;
    if (m_working) {
        m_refreshAfter = true;
        return;
    }
    StartWork(false);
}

void TTripList::StartWork(bool clearTable)
{
    // What the worker needs, taken on the window thread: the rows' starts and
    // files, the lengths read before and the GPS fixes of every record read so far.
    std::vector<TJobRow> rows;
    rows.reserve(static_cast<size_t>(m_files.Count()));
    for (int r = 0; r < m_files.Count(); ++r) {
        const TListRow& row = m_files.RowAt(r);
        TJobRow j;
        j.startMs = DateTimeTextMs(row.sDateTime.toStdString());
        if (j.startMs < 0) continue;
        j.row = r;
        j.file = row.Dir;
        j.startText = row.sDateTime;
        if (const auto it = m_lengths.find(row.Dir); it != m_lengths.end()) j.lengthMs = it->second;
        const int index = m_catalogue.FindFileDataIndex(PathToBytes(row.Dir));
        if (index >= 0 && m_catalogue[index].IsComplete()) j.fixes = m_catalogue[index].arrGPSDATA;
        rows.push_back(std::move(j));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TJobRow& a, const TJobRow& b) { return a.startMs < b.startMs; });

    const int job = m_job->fetch_add(1) + 1;
    m_working = true;
    m_refreshAfter = false;
    if (clearTable) m_trips->SetTrips({}, {});
    m_pool.start([this, job, rows = std::move(rows)] { Work(job, rows); });
}

void TTripList::Work(int job, const std::vector<TJobRow>& rows)
{
    // On the worker thread: reads only `rows` and the files, and reports by the
    // queued signals. Gives up as soon as the window asks for other work.
    const std::shared_ptr<std::atomic<int>> current = m_job;
    TTripGrouper grouper;
    std::vector<size_t> jobRowOf;  // per trip recording, in order: its index in `rows`
    std::vector<std::pair<QString, int64_t>> read;
    int reported = 0;
    const auto report = [&](int index) {
        TTripFound found;
        found.trip = grouper.Trips()[static_cast<size_t>(index)];
        std::vector<TGPSDATA> track;
        size_t first = 0;
        for (int i = 0; i < index; ++i) first += grouper.Trips()[static_cast<size_t>(i)].rows.size();
        for (size_t k = 0; k < found.trip.rows.size(); ++k) {
            const TJobRow& r = rows[jobRowOf[first + k]];
            if (k == 0) found.startText = r.startText;
            track.insert(track.end(), r.fixes.begin(), r.fixes.end());
        }
        found.trip.dDistanceM = TrackDistanceM(track);
        found.lengths = std::move(read);
        read.clear();
        emit WorkerFoundTrip(job, index, found);
        ++reported;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (current->load() != job) return;
        const TJobRow& r = rows[i];
        int64_t length = r.lengthMs;
        if (length < 0) {
            length = ProbeLengthMs(r.file);
            read.emplace_back(r.file, length);
        }
        // A new trip completes the one before it: that one is reported.
        if (grouper.Add({r.row, r.startMs, length}) && grouper.Trips().size() > 1)
            report(static_cast<int>(grouper.Trips().size()) - 2);
        jobRowOf.push_back(i);
    }
    if (current->load() != job) return;
    if (!grouper.Trips().empty()) report(static_cast<int>(grouper.Trips().size()) - 1);
    emit WorkerDone(job, reported);
}

void TTripList::TripFound(int job, int index, const TTripFound& found)
{
    for (const auto& [file, ms] : found.lengths) m_lengths[file] = ms;
    if (job != m_job->load()) return;
    m_trips->SetTrip(index, found.trip, found.startText);
}

void TTripList::WorkDone(int job, int count)
{
    if (job != m_job->load()) return;
    m_trips->KeepFirst(count);
    m_working = false;
    if (m_refreshAfter) {
        StartWork(false);
        return;
    }
    emit TripsWorkedOut();
}

}  // namespace vistrak
