#include "TripController.h"

#include <QDateTime>

#include "FileData.h"
#include "ImageButton.h"
#include "LoaderReports.h"
#include "NamingRules.h"
#include "PathBytes.h"
#include "RecordingLength.h"
#include "RecordingListModel.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TextTables.h"
#include "Timeline.h"
#include "TripBar.h"

#include <QFileInfo>
#include <QSlider>

#include <algorithm>

namespace vistrak {

namespace {
// Rows looked at on each side of the current one when the trip is worked out.
constexpr int kTripReach = 500;
}  // namespace

TTripController::TTripController(const TTripWidgets& widgets, const TTripShared& shared, TNowPlaying& now,
                                 TPlayers& players, TRecordingList& list, QObject* parent)
    : QObject(parent), m_w(widgets), m_shared(shared), m_now(now), m_players(players), m_list(list)
{
    TFFPlayer& front = m_players.playFront;
    connect(&m_now, &TNowPlaying::Opened, this, &TTripController::FrontOpened);
    connect(&front, &TFFPlayer::OnNextFile, this, &TTripController::FrontNextFile);
    connect(&m_now, &TNowPlaying::PositionChanged, this, &TTripController::FrontPosition);
    connect(&m_now, &TNowPlaying::Sought, this, &TTripController::FrontPosition);
    if (m_shared.loaderReports)
        connect(m_shared.loaderReports, &TLoaderReports::RecordRead, this, &TTripController::RecordRead);
    // The rear's next file is preloaded when the rear plays the current recording:
    // after its own follow-on, and after its open (which drops any standby it had).
    connect(&m_players.playRear, &TFFPlayer::OnNextFile, this, [this] { PreloadNextRear(); });
    connect(&m_players.playRear, &TFFPlayer::OnFileOpen, this, [this] { PreloadNextRear(); });
    // The set's other channels go on the same way, each by its own preload.
    for (int slot = 0; slot < kExtraSlots; ++slot) {
        connect(&m_players.playExtra[slot], &TFFPlayer::OnNextFile, this, [this, slot] { PreloadNextExtra(slot); });
        connect(&m_players.playExtra[slot], &TFFPlayer::OnFileOpen, this, [this, slot] { PreloadNextExtra(slot); });
    }
    if (m_w.tripBar) {
        connect(m_w.tripBar, &TTripBar::Clicked, this, [this](qint64 ms) { SeekTrip(ms); });
        // The bar shows the playing trip when it has more than one recording.
        connect(&m_now, &TNowPlaying::TripChanged, m_w.tripBar, [this] {
            const TTrip& trip = m_now.Trip();
            m_w.tripBar->SetTrip(trip.iLengthMs, trip.offsetsMs);
            m_w.tripBar->setVisible(trip.Count() > 1);
        });
        m_w.tripBar->hide();
    }
    if (m_w.btnPrevEvent) connect(m_w.btnPrevEvent, &QToolButton::clicked, this, [this] { PreviousEvent(); });
    if (m_w.btnNextEvent) connect(m_w.btnNextEvent, &QToolButton::clicked, this, [this] { NextEvent(); });
    if (m_w.trkBar) m_ticks = new TTimelineEventTicks(m_w.trkBar);
    Reset();
}

int64_t TTripController::LengthMs(const QString& file)
{
    const auto it = m_lengths.find(file);
    if (it != m_lengths.end()) return it->second;
    const int64_t ms = ProbeLengthMs(file);
    m_lengths.emplace(file, ms);
    return ms;
}

void TTripController::Reset()
{
    m_now.SetTrip(TTrip{});
    m_events.clear();
    m_pendingSeekUs = -1;
    m_pendingRow = -1;
    m_graphIndex = -1;
    m_eventSearchRow = -1;
    m_tripReadIndex = -1;
    for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).CancelPreload();
    if (m_ticks) m_ticks->SetTicks({}, 0);
    for (TImageButton* b : {m_w.btnPrevEvent, m_w.btnNextEvent})
        if (b) b->setEnabled(false);
    if (m_shared.display) m_shared.display->ShowTripOnMap({}, {}, QString());
    m_mapFixes = 0;
}

void TTripController::SetJoltThreshold(double g)
{
    if (g == m_joltG) return;
    m_joltG = g;
    RefreshEvents();
}

std::vector<TTripFile> TTripController::Recordings() const
{
    const TTrip& trip = m_now.Trip();
    std::vector<TTripFile> out;
    for (int i = 0; i < trip.Count(); ++i) {
        const int row = trip.rows[static_cast<size_t>(i)];
        if (row < 0 || row >= m_list.Count()) continue;
        const TListRow& r = m_list.Row(row);
        out.push_back(TTripFile{row, r.Dir, r.sRearFile, trip.offsetsMs[static_cast<size_t>(i)],
                                trip.lengthsMs[static_cast<size_t>(i)]});
    }
    return out;
}

int64_t TTripController::TripStartOf(int row) const
{
    const TTrip& trip = m_now.Trip();
    const int i = trip.IndexOfRow(row);
    return i < 0 ? -1 : trip.offsetsMs[static_cast<size_t>(i)];
}

int64_t TTripController::Position() const
{
    const int64_t start = TripStartOf(m_now.CurrentRow());
    if (start < 0 || !m_now.HasRecording()) return -1;
    return start + m_now.Position() / 1000;
}

void TTripController::BuildTripAround(int row)
{
    // Only the rows that can belong to the trip are probed: from the current row
    // outwards, as long as each neighbour starts within the gap of its neighbour's end.
    const int count = m_list.Count();
    auto start = [this](int r) { return DateTimeTextMs(m_list.Row(r).sDateTime.toStdString()); };
    auto length = [this](int r) { return LengthMs(m_list.Row(r).Dir); };
    std::vector<TTripRecording> recs;
    if (row < 0 || row >= count || start(row) < 0) {
        m_now.SetTrip(TTrip{});
        return;
    }
    recs.push_back({row, start(row), length(row)});
    for (int r = row - 1; r >= 0 && r >= row - kTripReach; --r) {
        const int64_t s = start(r), l = length(r);
        if (s < 0 || l <= 0 || recs.front().iStartMs - (s + l) > kTripGapMs) break;
        recs.insert(recs.begin(), {r, s, l});
    }
    for (int r = row + 1; r < count && r <= row + kTripReach; ++r) {
        const TTripRecording& last = recs.back();
        const int64_t s = start(r);
        if (s < 0 || last.iLengthMs <= 0 || s - (last.iStartMs + last.iLengthMs) > kTripGapMs) break;
        recs.push_back({r, s, length(r)});
    }
    const std::vector<TTrip> trips = GroupTrips(recs);
    const int t = TripOfRow(trips, row);
    m_events.clear();  // the bar's events went with the old trip: all are new
    m_mapDirty = true;
    m_now.SetTrip(t >= 0 ? trips[static_cast<size_t>(t)] : TTrip{});
    RefreshEvents();  // and the distance from the GPS fixes read so far
    if (m_now.Trip().Count() > 1) ReadTripTelemetry();
}

void TTripController::FrontOpened()
{
    const int row = m_now.CurrentRow();
    if (m_now.Trip().IndexOfRow(row) < 0) BuildTripAround(row);
    if (m_pendingSeekUs >= 0 && m_pendingRow == row) m_now.Seek(m_pendingSeekUs);
    m_pendingSeekUs = -1;
    m_pendingRow = -1;
    UpdateTicks();
    PreloadNext();
}

const std::vector<int>& TTripController::VideoStreamsOf(const QString& file)
{
    auto it = m_videoStreams.find(file);
    if (it == m_videoStreams.end()) {
        m_players.FFDecoder.LoadFile(file);
        it = m_videoStreams.emplace(file, m_players.FFDecoder.VideoStreamIndices()).first;
        m_players.FFDecoder.CloseFile();
    }
    return it->second;
}

TTripController::TRearSource TTripController::RearSourceOf(int row)
{
    if (row < 0 || row >= m_list.Count()) return {};
    const TListRow& r = m_list.Row(row);
    if (!r.sRearFile.isEmpty()) return IsFileAt(r.sRearFile) ? TRearSource{r.sRearFile, -1} : TRearSource{};
    const std::vector<int>& video = VideoStreamsOf(r.Dir);
    if (video.size() >= 2) return {r.Dir, video[1]};
    return {};
}

void TTripController::PreloadNext()
{
    const TTrip& trip = m_now.Trip();
    TFFPlayer& front = m_players.playFront;
    const int row = m_now.CurrentRow();
    const int i = trip.IndexOfRow(row);
    if (i < 0 || i + 1 >= trip.Count() || trip.rows[static_cast<size_t>(i) + 1] != row + 1) {
        front.CancelPreload();
        PreloadNextRear();  // a rear still on its way to this recording keeps its preload
        for (int slot = 0; slot < kExtraSlots; ++slot) PreloadNextExtra(slot);
        return;
    }
    const QString next = m_list.Row(row + 1).Dir;
    // A file that carries both channels shows its first video stream in front and
    // its second at the rear, also when it takes over from a pair of files.
    const std::vector<int>& video = VideoStreamsOf(next);
    const int stream = video.size() >= 2 ? video[0] : -1;
    if (front.PreloadedFile() != next) front.Preload(next, stream);
    PreloadNextRear();
    for (int slot = 0; slot < kExtraSlots; ++slot) PreloadNextExtra(slot);
}

QString TTripController::ExtraSourceOf(int row, int slot) const
{
    if (row < 0 || row >= m_list.Count() || !m_players.HasExtraViews()) return {};
    const QString file = ExtraFilesOf(m_list.Row(row))[static_cast<size_t>(slot)];
    return file.isEmpty() || !IsFileAt(file) ? QString() : file;
}

void TTripController::PreloadNextExtra(int slot)
{
    // As the rear: the channel's next file is preloaded once it plays this
    // recording's file of that channel.
    const TTrip& trip = m_now.Trip();
    TFFPlayer& player = m_players.playExtra[slot];
    const int row = m_now.CurrentRow();
    const QString current = ExtraSourceOf(row, slot);
    if (current.isEmpty() || player.PlayState() == psStop) {
        player.CancelPreload();
        return;
    }
    if (player.FileName() != current) return;
    const int i = trip.IndexOfRow(row);
    const QString next = i >= 0 && i + 1 < trip.Count() && trip.rows[static_cast<size_t>(i) + 1] == row + 1
                             ? ExtraSourceOf(row + 1, slot)
                             : QString();
    if (next.isEmpty()) player.CancelPreload();
    else if (player.PreloadedFile() != next) player.Preload(next);
}

void TTripController::PreloadNextRear()
{
    const TTrip& trip = m_now.Trip();
    // The rear player goes on by its own preload, at the end of its own file, which
    // may come a little before or after the front's: its next file is preloaded once
    // it plays the current recording's rear channel.
    TFFPlayer& rear = m_players.playRear;
    const int row = m_now.CurrentRow();
    const TRearSource current = RearSourceOf(row);
    if (current.file.isEmpty() || rear.PlayState() == psStop) {
        rear.CancelPreload();
        return;
    }
    if (rear.FileName() != current.file) return;  // its own follow-on is still to come
    const int i = trip.IndexOfRow(row);
    if (i < 0 || i + 1 >= trip.Count() || trip.rows[static_cast<size_t>(i) + 1] != row + 1) {
        rear.CancelPreload();
        return;
    }
    const TRearSource next = RearSourceOf(row + 1);
    if (next.file.isEmpty()) rear.CancelPreload();
    else if (rear.PreloadedFile() != next.file) rear.Preload(next.file, next.stream);
}

void TTripController::FrontNextFile(const QString& file, qint64 duration)
{
    // The front player went on to the next recording of the trip by itself: the
    // owner of what plays hears of it, and the list, the caption and the readouts follow.
    int row = m_now.CurrentRow() + 1;
    if (row >= m_list.Count() || m_list.Row(row).Dir != file) {
        row = -1;
        for (int r = 0; r < m_list.Count(); ++r)
            if (m_list.Row(r).Dir == file) row = r;
        if (row < 0) return;
    }
    const TListRow& r = m_list.Row(row);
    TRecordingFiles files;
    files.row = row;
    files.front = r.Dir;
    files.rear = r.sRearFile;
    files.next = row + 1 < m_list.Count() ? m_list.Row(row + 1).Dir : QString();
    files.recordIndex = m_shared.catalogue ? m_shared.catalogue->FindFileDataIndex(PathToBytes(r.Dir)) : -1;
    for (int slot = 0; slot < kExtraSlots; ++slot) files.extra[static_cast<size_t>(slot)] = ExtraSourceOf(row, slot);
    m_now.SetVideoStreamCount(static_cast<int>(VideoStreamsOf(r.Dir).size()));
    m_now.FollowOn(files, duration);
    m_list.Focus(row);
    if (m_w.frmMain && m_shared.gstrMainCaption)
        m_w.frmMain->setWindowTitle(*m_shared.gstrMainCaption + " - " + DisplayName(QFileInfo(r.Dir).fileName()));

    // The rear follows by its own preload; one that has none opens the new
    // recording's rear channel now, and a recording without one leaves it dark.
    TFFPlayer& rear = m_players.playRear;
    const TRearSource source = RearSourceOf(row);
    if (source.file.isEmpty()) {
        rear.Stop(false);
    } else if (rear.FileName() != source.file && rear.PreloadedFile() != source.file) {
        rear.SetDisableAudio(m_players.SoundChannel() != 1);
        rear.TryOpen(source.file, m_players.TheHandle(1), false);
        if (source.stream >= 0) rear.SetVideoStreamIndex(source.stream);
        rear.SetSyncType(stExternal);
        rear.Seek(m_players.playFront.CurrentTime(), sfAccurate, false);
    }
    // So do the set's other channels; a channel this recording lacks goes dark.
    for (int slot = 0; slot < kExtraSlots; ++slot) {
        TFFPlayer& player = m_players.playExtra[slot];
        const QString& file = files.extra[static_cast<size_t>(slot)];
        if (file.isEmpty()) {
            player.Stop(false);
        } else if (player.FileName() != file && player.PreloadedFile() != file) {
            player.SetDisableAudio(m_players.SoundChannel() != 2 + slot);
            player.TryOpen(file, m_players.TheHandle(2 + slot), false);
            player.SetSyncType(stExternal);
            player.Seek(m_players.playFront.CurrentTime(), sfAccurate, false);
        }
    }
    if (m_now.Trip().IndexOfRow(row) < 0) BuildTripAround(row);
    ShowTelemetryOf(files.recordIndex);
    UpdateTicks();
    PreloadNext();
}

void TTripController::ShowTelemetryOf(int index)
{
    if (!m_shared.catalogue) return;
    TTelemetryDisplay* display = m_shared.display;
    if (display) {
        display->SetRecord(index);
        display->ClearSensorGraph();
        display->ResetReadouts();
    }
    m_graphIndex = -1;
    if (index < 0) return;
    TFileData& record = (*m_shared.catalogue)[index];
    if (record.IsComplete()) {
        if (display && !record.arrGSENDATA.empty()) display->DrawSensorGraph(index);
        if (display) display->ShowTelemetryNow(0);
        return;
    }
    // Not read yet: the loader reads it now and the graph is drawn when it is done.
    if (m_shared.loader)
        m_shared.loader->Start(PathToBytes(m_now.FrontFile()), index, PathToBytes(m_now.NextFrontFile()));
    m_graphIndex = index;
}

void TTripController::ReadTripTelemetry()
{
    TCatalogue* catalogue = m_shared.catalogue;
    if (!catalogue) return;
    if (m_graphIndex >= 0 && m_graphIndex < catalogue->Count() && (*catalogue)[m_graphIndex].IsComplete()) {
        TTelemetryDisplay* display = m_shared.display;
        if (display && display->Record() == m_graphIndex) {
            if (!(*catalogue)[m_graphIndex].arrGSENDATA.empty()) display->DrawSensorGraph(m_graphIndex);
            if (m_now.HasRecording()) display->ShowTelemetryNow(m_now.Position());
        }
        m_graphIndex = -1;
    }
    // The events of the whole trip need every recording's G-sensor data: the
    // loader reads them one after another while nothing else keeps it busy.
    for (const TTripFile& f : Recordings()) {
        const int index = catalogue->FindFileDataIndex(PathToBytes(f.front));
        if (index < 0 || (*catalogue)[index].IsComplete()) continue;
        // One record at a time: its report asks for the next. A record another pass
        // is reading already is not read twice (the pass waits for it and reports).
        if (m_shared.loader && index != m_tripReadIndex) {
            m_tripReadIndex = index;
            m_shared.loader->Start(PathToBytes(f.front), index, "");
        }
        break;
    }
    RefreshEvents();
}

void TTripController::AddCameraEvent(const TFileData& record, const TTripFile& file, std::vector<TTripEvent>& events,
                                     QVector<TMapEventMarker>& placed) const
{
    if (!record.event) return;
    const TClipEvent& e = *record.event;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime start = QDateTime::fromString(QString::fromStdString(record.sDateTime), format);
    const QDateTime at = QDateTime::fromString(QString::fromStdString(e.sTime), format);
    // On the bar in the recording whose time holds the moment.
    if (start.isValid() && at.isValid()) {
        const int64_t ms = start.msecsTo(at);
        if (ms >= 0 && ms <= file.lengthMs) events.push_back({file.offsetMs + ms, TEventKind::CameraEvent});
    }
    // On the map where the camera placed it, once however many recordings carry it.
    if (!e.bPlace) return;
    QString label = m_shared.texts ? m_shared.texts->Text(kTagTypeEvent) : QString();
    for (const std::string& part : {e.sTime, e.sReason, e.sCity})
        if (!part.empty()) label += (label.isEmpty() ? "" : " \u00b7 ") + QString::fromStdString(part);
    const TMapEventMarker marker{e.dLat, e.dLon, label};
    const bool known = std::any_of(placed.begin(), placed.end(), [&](const TMapEventMarker& m) {
        return m.lat == marker.lat && m.lon == marker.lon && m.label == marker.label;
    });
    if (!known) placed.append(marker);
}

void TTripController::RefreshEvents()
{
    std::vector<TTripEvent> events;
    const double threshold = m_joltG;
    std::vector<TGPSDATA> track;      // the fixes read so far, in the trip's order
    QVector<TMapEventMarker> placed;  // the camera's events with the place it wrote
    for (const TTripFile& f : Recordings()) {
        const std::string path = PathToBytes(f.front);
        if (RecordingTypeTag(PathToBytes(QFileInfo(f.front).fileName()), WithTrailingSep(FolderOfPath(path))) ==
            kTagTypeEvent)
            events.push_back({f.offsetMs, TEventKind::EventRecording});
        const int index = m_shared.catalogue ? m_shared.catalogue->FindFileDataIndex(path) : -1;
        if (index >= 0) AddCameraEvent((*m_shared.catalogue)[index], f, events, placed);
        if (index < 0 || !(*m_shared.catalogue)[index].IsComplete()) continue;
        const TFileData& record = (*m_shared.catalogue)[index];
        for (int64_t at : JoltTimesMs(record.arrGSENDATA, f.lengthMs, CountsPerG(path), threshold))
            events.push_back({f.offsetMs + at, TEventKind::Jolt});
        track.insert(track.end(), record.arrGPSDATA.begin(), record.arrGPSDATA.end());
    }
    SortEvents(events);
    if (m_shared.display && placed != m_placedEvents) {
        m_placedEvents = placed;
        m_shared.display->SetCameraEvents(placed);
    }
    m_now.SetTripDistance(TrackDistanceM(track));
    const bool changed = events.size() != m_events.size() ||
                         !std::equal(events.begin(), events.end(), m_events.begin(),
                                     [](const TTripEvent& a, const TTripEvent& b) { return a.iAtMs == b.iAtMs; });
    m_events = std::move(events);
    for (TImageButton* b : {m_w.btnPrevEvent, m_w.btnNextEvent})
        if (b) b->setEnabled(!m_events.empty());
    if (changed || m_mapDirty || track.size() != m_mapFixes) ShowTripOnMap(track.size());
    if (!changed) return;
    if (m_w.tripBar) m_w.tripBar->SetEvents(m_events);
    UpdateTicks();
    emit EventsChanged();
}

void TTripController::ShowTripOnMap(size_t fixes)
{
    m_mapDirty = false;
    m_mapFixes = fixes;
    if (!m_shared.display) return;
    // A trip of one recording keeps the recording's own track (shown by the play run).
    if (!MapShowsTrip()) return m_shared.display->ShowTripOnMap({}, {}, QString());
    std::vector<TTelemetryDisplay::TTripPart> parts;
    for (const TTripFile& f : Recordings()) {
        const int index = m_shared.catalogue ? m_shared.catalogue->FindFileDataIndex(PathToBytes(f.front)) : -1;
        parts.push_back({index, f.offsetMs});
    }
    std::vector<int64_t> eventsMs;
    for (const TTripEvent& e : m_events) eventsMs.push_back(e.iAtMs);
    const QString label = m_shared.texts ? m_shared.texts->Text(kTagTypeEvent) : QString();
    m_shared.display->ShowTripOnMap(parts, eventsMs, label);
}

void TTripController::UpdateTicks()
{
    const TTrip& trip = m_now.Trip();
    if (!m_ticks) return;
    const int i = trip.IndexOfRow(m_now.CurrentRow());
    if (i < 0) {
        m_ticks->SetTicks({}, 0);
        return;
    }
    const int64_t from = trip.offsetsMs[static_cast<size_t>(i)];
    const int64_t length = trip.lengthsMs[static_cast<size_t>(i)];
    std::vector<int64_t> ticks;
    for (const TTripEvent& e : m_events)
        if (e.iAtMs >= from && e.iAtMs <= from + length) ticks.push_back((e.iAtMs - from) * 1000);
    m_ticks->SetTicks(ticks, m_now.Duration() > 0 ? m_now.Duration() : length * 1000);
}

void TTripController::FrontPosition(qint64 pts)
{
    if (!m_w.tripBar || pts < 0) return;
    const int64_t start = TripStartOf(m_now.CurrentRow());
    if (start >= 0) m_w.tripBar->SetPosition(start + pts / 1000);
}

void TTripController::SeekTrip(int64_t ms)
{
    const TTrip& trip = m_now.Trip();
    if (trip.Count() == 0) return;
    ms = std::clamp<int64_t>(ms, 0, std::max<int64_t>(0, trip.iLengthMs - 1));
    const int i = trip.IndexAt(ms);
    const int row = trip.rows[static_cast<size_t>(i)];
    const int64_t within = std::clamp<int64_t>(ms - trip.offsetsMs[static_cast<size_t>(i)], 0,
                                               std::max<int64_t>(0, trip.lengthsMs[static_cast<size_t>(i)] - 1));
    if (m_w.tripBar) m_w.tripBar->SetPosition(ms);
    if (row == m_now.CurrentRow() && m_now.HasRecording() && !m_now.PlayPending()) {
        m_now.Seek(within * 1000);
        return;
    }
    // Another recording: it plays as a double click would start it, and the seek
    // follows its open report.
    PlayRowAt(row, within);
}

void TTripController::PlayRowAt(int row, int64_t ms)
{
    m_pendingRow = row;
    m_pendingSeekUs = ms * 1000;
    for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).CancelPreload();
    m_now.Stop(false);
    m_list.Focus(row);
    m_now.RequestPlay(row);
}

bool TTripController::JumpToEvent(int index)
{
    if (index < 0 || index >= static_cast<int>(m_events.size())) return false;
    SeekTrip(m_events[static_cast<size_t>(index)].iAtMs);
    return true;
}

bool TTripController::PreviousEvent()
{
    const int64_t pos = Position();
    return JumpToEvent(PreviousEventIndex(m_events, pos < 0 ? 0 : pos));
}

bool TTripController::NextEvent()
{
    const TTrip& trip = m_now.Trip();
    const int64_t pos = Position();
    if (JumpToEvent(NextEventIndex(m_events, pos < 0 ? -1000 : pos))) return true;
    // Past the trip's last event: the recordings after the trip.
    const int after = trip.Count() > 0 ? trip.rows.back() + 1 : m_now.CurrentRow() + 1;
    return NextEventFromRow(after);
}

bool TTripController::NextEventFromRow(int from)
{
    m_eventSearchRow = -1;
    TCatalogue* catalogue = m_shared.catalogue;
    const double threshold = m_joltG;
    for (int row = std::max(0, from); row < m_list.Count(); ++row) {
        const QString front = m_list.Row(row).Dir;
        const std::string path = PathToBytes(front);
        if (RecordingTypeTag(PathToBytes(QFileInfo(front).fileName()), WithTrailingSep(FolderOfPath(path))) ==
            kTagTypeEvent) {
            PlayRowAt(row, 0);
            return true;
        }
        const int index = catalogue ? catalogue->FindFileDataIndex(path) : -1;
        if (index < 0) continue;
        if (!(*catalogue)[index].IsComplete()) {
            // Its jolts are known once it is read: the search goes on then.
            if (!m_shared.loader) return false;
            m_eventSearchRow = row;
            m_shared.loader->Start(path, index, "");
            return true;
        }
        const std::vector<int64_t> jolts = JoltTimesMs((*catalogue)[index].arrGSENDATA, LengthMs(front),
                                                       CountsPerG(path), threshold);
        if (!jolts.empty()) {
            PlayRowAt(row, jolts.front());
            return true;
        }
    }
    return false;
}

void TTripController::RecordRead(int index)
{
    TCatalogue* catalogue = m_shared.catalogue;
    if (m_eventSearchRow >= 0 && m_eventSearchRow < m_list.Count() && catalogue &&
        catalogue->FindFileDataIndex(PathToBytes(m_list.Row(m_eventSearchRow).Dir)) == index)
        NextEventFromRow(m_eventSearchRow);
    // The trip's events and the sensor graph waiting for this record.
    if (m_now.Trip().Count() > 1 || m_graphIndex >= 0) ReadTripTelemetry();
}

}  // namespace vistrak
