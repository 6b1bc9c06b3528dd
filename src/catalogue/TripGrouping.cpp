/*
 * Groups recordings into trips by the pauses between them, and holds the date and distance
 * arithmetic that goes with trips. GroupTrips sorts by start time and feeds a TTripGrouper, which
 * either extends its last trip or opens a new one. Distance is not filled in by the grouping: it
 * stays at -1 until a caller sets it.
 */
#include "TripGrouping.h"

#include "TelemetryTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vistrak {

int TTrip::IndexOfRow(int row) const
{
    const auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int TTrip::IndexAt(int64_t ms) const
{
    // Offsets ascend, so the last match wins: with offsets 0, 60000 and 130000, moment 125000
    // gives 1. A moment before the start gives 0.
    int index = 0;
    for (int i = 0; i < Count(); ++i)
        if (offsetsMs[static_cast<size_t>(i)] <= ms) index = i;
    return rows.empty() ? -1 : index;
}

bool TTripGrouper::Add(const TTripRecording& r)
{
    const bool starts = !m_open || r.iStartMs - m_lastEnd > m_maxGapMs;
    if (starts) {
        m_trips.emplace_back();
        m_trips.back().iStartMs = r.iStartMs;
        m_lastEnd = r.iStartMs;
    }
    TTrip& t = m_trips.back();
    t.rows.push_back(r.iRow);
    t.offsetsMs.push_back(r.iStartMs - t.iStartMs);
    t.lengthsMs.push_back(std::max<int64_t>(r.iLengthMs, 0));
    m_open = r.iLengthMs > 0;
    // The end never moves back. After a recording from 0 to 60000, a clip from 10000 to 30000
    // leaves it at 60000, so a start at 62000 is a gap of 2000 and not 32000.
    m_lastEnd = std::max(m_lastEnd, r.iStartMs + std::max<int64_t>(r.iLengthMs, 0));
    t.iLengthMs = std::max(t.iLengthMs, m_lastEnd - t.iStartMs);
    return starts;
}

std::vector<TTrip> GroupTrips(std::vector<TTripRecording> recordings, int64_t maxGapMs)
{
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const TTripRecording& a, const TTripRecording& b) { return a.iStartMs < b.iStartMs; });
    TTripGrouper grouper(maxGapMs);
    for (const TTripRecording& r : recordings) grouper.Add(r);
    return std::move(grouper.Trips());
}

int TripOfRow(const std::vector<TTrip>& trips, int row)
{
    for (size_t i = 0; i < trips.size(); ++i)
        if (trips[i].IndexOfRow(row) >= 0) return static_cast<int>(i);
    return -1;
}

double TrackDistanceM(const std::vector<TGPSDATA>& track, double maxStepM)
{
    constexpr double kEarthRadiusM = 6371008.8;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    double sum = 0;
    bool any = false;
    const TGPSDATA* last = nullptr;
    for (const TGPSDATA& g : track) {
        // No position: an empty sample, or one at 0 (what receivers without a fix write).
        if (IsEmptyFix(g) || g.dwLat == 0 || g.dwLon == 0) continue;
        any = true;
        if (last) {
            const double dLat = (g.dwLat - last->dwLat) * kRad;
            const double dLon = (g.dwLon - last->dwLon) * kRad;
            const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(last->dwLat * kRad) *
                                                                           std::cos(g.dwLat * kRad) *
                                                                           std::sin(dLon / 2) * std::sin(dLon / 2);
            // Rounding can lift the root slightly above 1, where asin would return NaN.
            const double step = 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
            if (step <= maxStepM) sum += step;
        }
        // The fix becomes the new reference even when its step was left out, so measuring resumes
        // beyond the jump.
        last = &g;
    }
    return any ? sum : -1;
}

int64_t DateTimeTextMs(const std::string& text)
{
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c must find nothing: text after the seconds makes the count 7 and the date is
    // refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return -1;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return -1;
    // Days from civil (proleptic Gregorian), so month and year ends follow on.
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months count from March, which puts the leap day at the end of the year. May is month 2, and
    // (153 * 2 + 2) / 5 = 61 days precede it, those of March and April.
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    return ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
}

}  // namespace vistrak
