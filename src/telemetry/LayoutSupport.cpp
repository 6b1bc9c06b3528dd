/*
 * Turns decoded positions and accelerations into the display's records. A reader collects into a
 * TReadout, where each fix passes through MakeFix and a bad one becomes an empty sample, and then
 * Commit replaces the record's contents in one go. Until Commit runs the record is untouched, so a
 * reader can still give up. The calendar helpers convert between day numbers and dates in both
 * directions without the C library's time functions.
 */
#include "LayoutSupport.h"

#include "FieldDecoding.h"
#include "GraphPoints.h"
#include "ReaderSupport.h"

#include <algorithm>
#include <cmath>

namespace vistrak::layout {

int CountsPerG(TContainer container) { return container == TContainer::Mov ? 16 : 1000; }

namespace {

int32_t Counts(double g, int perG)
{
    int32_t v = 0;
    // Clamping before the conversion keeps the product within 32 bits: 1e6 G at 1000 counts is
    // 1e9. Half a G becomes 500 counts for MP4 and 8 for MOV.
    RoundToInt32(std::clamp(g, -1e6, 1e6) * perG, v);  // NaN stays 0
    return v;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Days are counted from 0000-03-01, so that the leap day falls at the end of a year, in eras
    // of 400 years or 146097 days. Day 0 becomes 719468: era 4, year 369 of it, day 306, which is
    // 1 January 1970 once the year is moved on for January and February.
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February belong to the preceding March-based year, the reverse of the step in
    // CivilFromDays.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void StoreAccelerations(const std::vector<TAccelG>& samples, TContainer container, TFileData& rec,
                        const TReaderEnv& env)
{
    const int perG = CountsPerG(container);
    rec.arrGSENDATA.clear();
    rec.arrGSENDATA.reserve(samples.size());
    for (const TAccelG& a : samples) {
        TGSensorData& s = rec.arrGSENDATA.emplace_back();
        s.x = Counts(a.x, perG);
        s.y = Counts(a.y, perG);
        s.z = Counts(a.z, perG);
    }
    rec.arrGSENGraph = container == TContainer::Mov ? MovAviGraphPoints(rec.arrGSENDATA)
                                                    : Mp4GraphPoints(rec.arrGSENDATA);
    detail::StoreSensorCount(env, rec.arrGSENDATA.size());
}

bool MakeFix(const TFix& f, TGPSDATA& out)
{
    out = TGPSDATA{};
    if (!std::isfinite(f.lat) || !std::isfinite(f.lon) || std::fabs(f.lat) > 90 || std::fabs(f.lon) > 180) return false;
    if (!std::isfinite(f.speedKmh) || f.speedKmh < 0 || f.speedKmh > 2000) return false;
    if (!RoundToMicro(f.lat, out.dwLat) || !RoundToMicro(f.lon, out.dwLon)) return false;
    if (!RoundToInt32(f.speedKmh, out.usSpeed)) return false;
    // An unusable altitude does not reject the fix: zero, negative and non-finite values are
    // stored as 0.
    out.lAltitude = std::isfinite(f.altitude) && f.altitude > 0 ? std::min(f.altitude, 1e6) : 0;
    out.byValid = 1;
    // Times from 1970 to 2199 only: anything else is a damaged field.
    if (f.utc > 0 && f.utc < 7258118400) {
        // For 90061 this gives day 1 and 3661 seconds, so 1970-01-02 01:01:01.
        const int64_t days = f.utc / 86400, secs = f.utc % 86400;
        CivilFromDays(days, out.wYear, out.wMonth, out.wDay);
        out.wHour = static_cast<int32_t>(secs / 3600);
        out.wMinute = static_cast<int32_t>(secs / 60 % 60);
        out.wSecond = static_cast<int32_t>(secs % 60);
        SetFixTime(out, out.wYear, out.wMonth, out.wDay, out.wHour, out.wMinute, out.wSecond);
    }
    return true;
}

void TReadout::AddFix(const TFix& fix, bool valid)
{
    if (Full()) return;
    TGPSDATA g;
    // MakeFix may have stored the latitude before it fails on a later value, so the sample is
    // cleared again.
    if (!valid || !MakeFix(fix, g)) g = TGPSDATA{};
    gps.push_back(g);
}

void TReadout::AddAccel(const TAccelG& a)
{
    if (static_cast<int64_t>(accel.size()) < kMaxTelemetrySamples) accel.push_back(a);
}

void Commit(TReadout& out, const char* layoutName, TContainer container, TFileData& rec, const TReaderEnv& env)
{
    rec.arrGPSDATA = std::move(out.gps);
    StoreAccelerations(out.accel, container, rec, env);
    rec.sLayout = layoutName;
}

}  // namespace vistrak::layout
