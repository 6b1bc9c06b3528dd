/*
 * Finds what follows a recording in its trip by scanning its folder into a temporary catalogue and
 * sorting the rows by date-time text. From the recording's own row it walks forward, probing
 * lengths until the chain breaks. GroupTrips then applies the list's own rule to the collected
 * rows.
 */
#include "TripFollowers.h"

#include "FileData.h"
#include "FolderScan.h"
#include "PathBytes.h"
#include "RecordingLength.h"
#include "RecordingListModel.h"
#include "TripGrouping.h"

#include <QFileInfo>

#include <algorithm>

namespace vistrak {

std::vector<TTripFollower> TripRecordingsAfter(const QString& front, const TTextTables& texts)
{
    const QFileInfo info(front);
    const QString path = info.absoluteFilePath();
    TCatalogue catalogue;
    TFolderScanner scanner(catalogue, texts);
    if (!scanner.ScanSourceFolder(PathToBytes(info.absolutePath())).ok) return {};
    std::vector<TListRow> rows;
    rows.reserve(static_cast<size_t>(catalogue.Count()));
    for (int i = 0; i < catalogue.Count(); ++i) rows.push_back(ListRowOf(catalogue[i]));
    // Oldest first, as the list shows them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TListRow& a, const TListRow& b) { return a.sDateTime < b.sDateTime; });
    const auto self = std::find_if(rows.begin(), rows.end(),
                                   [&](const TListRow& r) { return QFileInfo(r.Dir).absoluteFilePath() == path; });
    if (self == rows.end()) return {};
    const int at = static_cast<int>(self - rows.begin());

    // The recordings from this one on that start within the gap of the latest end
    // so far; the lengths are read from the containers only for those.
    std::vector<TTripRecording> recs;
    int64_t lastEnd = -1;
    for (int r = at; r < static_cast<int>(rows.size()); ++r) {
        const int64_t start = DateTimeTextMs(rows[static_cast<size_t>(r)].sDateTime.toStdString());
        // Rows ascend by time, so the first gap that is too long ends the search. With a latest
        // end of 60000 ms, a start at 65000 still continues and one at 65001 stops.
        if (start < 0 || (r > at && (lastEnd < 0 || start - lastEnd > kTripGapMs))) break;
        const int64_t length = ProbeLengthMs(rows[static_cast<size_t>(r)].Dir);
        recs.push_back({r, start, length});
        // A recording of unknown length has already been added, so it can still be the trip's last
        // follower.
        if (length <= 0) break;
        lastEnd = std::max(lastEnd, start + length);
    }
    const std::vector<TTrip> trips = GroupTrips(recs);
    const int t = TripOfRow(trips, at);
    // Nothing was collected if the recording's own date-time text could not be read.
    if (t < 0) return {};
    const TTrip& trip = trips[static_cast<size_t>(t)];
    std::vector<TTripFollower> after;
    for (int i = trip.IndexOfRow(at) + 1; i < trip.Count(); ++i) {
        // The trip's row numbers are indices into the sorted rows, not into the catalogue.
        const TListRow& row = rows[static_cast<size_t>(trip.rows[static_cast<size_t>(i)])];
        after.push_back({row.Dir, row.sRearFile});
    }
    return after;
}

}  // namespace vistrak
