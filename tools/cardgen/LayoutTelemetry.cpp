/*
 * Turns a simulated drive into the telemetry bytes of one camera layout and adds them to an
 * existing MP4. AddLayoutTelemetry picks a writer by layout name; the writer loops over the
 * seconds, takes a fix from PointAt and, where the layout has accelerations, finer samples from
 * StateAt. The payload grows in memory, and the file is edited by a single box or track call at
 * the end, whose result and error are passed straight back. The writers share no state, so a
 * layout can be changed alone, but the small formatting helpers serve several of them.
 */
#include "LayoutTelemetry.h"

#include "IsoTrackWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace vistrak::cardgen {

namespace {

constexpr double kKnotsPerKmh = 1 / 1.852;
constexpr double kGravity = 9.80665;
// Must divide 1000 evenly, since WriteFreeNmea steps its timestamps by 1000 / 10 = 100 ms.
constexpr int kAccelPerSecond = 10;

struct TPoint {
    double lat, lon, kmh, heading, alt;
    TClock clock;
};

// Fix k pairs drive second dDriveStart + k with UTC clock + k, so position and time advance
// together. Mirroring is a sign change, which later selects the hemisphere letter.
TPoint PointAt(const TDriveSimulation& drive, const TLayoutWrite& w, int k)
{
    const TDriveState& s = drive.At(w.dDriveStart + k);
    return {
        w.bSouth ? -s.dLat : s.dLat, w.bWest ? -s.dLon : s.dLon, s.dSpeedKmh, s.dHeadingDeg, s.dAltitude, w.clock + k};
}

const TDriveState& StateAt(const TDriveSimulation& drive, const TLayoutWrite& w, int k, int sub)
{
    // The cast keeps the division from truncating to 0: sub 3 is 0.3 s into second k.
    return drive.At(w.dDriveStart + k + static_cast<double>(sub) / kAccelPerSecond);
}

// tm_mon counts from 0 and tm_year from 1900, so callers add 1 to the month and take the year
// modulo 100: 123 prints as 23.
std::tm Utc(TClock clock)
{
    const std::time_t t = static_cast<std::time_t>(clock);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Declared apart from the definition because GCC does not accept the attribute there. It makes the
// compiler check the arguments against the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 511 characters, so this suits single sentences and not whole
    // payloads.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// "ddmm.mmmmm" / "dddmm.mmmmm" of |degrees|.
std::string DegMin(double degrees, int degreeDigits)
{
    // The sign is dropped here and callers write the hemisphere letter themselves. 48.5125 becomes
    // 48 degrees and 30.75 minutes, printed as "4830.75000".
    const double a = std::fabs(degrees);
    int d = static_cast<int>(a);
    double m = (a - d) * 60;
    if (std::round(m * 1e5) >= 6e6) m = 0, ++d;  // 59.999996 minutes round up to the next degree
    return Printf("%0*d%08.5f", degreeDigits, d, m);
}

// The checksum is the XOR of the characters between '$' and '*', so the body must come without
// either: "AB" gives "$AB*03".
std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    return Printf("$%s*%02X\r\n", body.c_str(), sum);
}

std::string Rmc(const TPoint& p)
{
    const std::tm t = Utc(p.clock);
    return Sentence(Printf("GPRMC,%02d%02d%02d.00,A,%s,%c,%s,%c,%.2f,%.1f,%02d%02d%02d,,,A", t.tm_hour, t.tm_min,
                           t.tm_sec, DegMin(p.lat, 2).c_str(), p.lat < 0 ? 'S' : 'N', DegMin(p.lon, 3).c_str(),
                           p.lon < 0 ? 'W' : 'E', p.kmh * kKnotsPerKmh, p.heading, t.tm_mday, t.tm_mon + 1,
                           t.tm_year % 100));
}

std::string Gga(const TPoint& p)
{
    const std::tm t = Utc(p.clock);
    return Sentence(Printf("GPGGA,%02d%02d%02d.00,%s,%c,%s,%c,1,08,0.9,%.1f,M,0.0,M,,", t.tm_hour, t.tm_min, t.tm_sec,
                           DegMin(p.lat, 2).c_str(), p.lat < 0 ? 'S' : 'N', DegMin(p.lon, 3).c_str(),
                           p.lon < 0 ? 'W' : 'E', p.alt));
}

// Limits before converting, as a larger value would otherwise wrap and change sign. At 128 counts
// a G the limit is near 256 G, at the GPMF scale near 8 G.
int16_t Clamp16(double v) { return static_cast<int16_t>(std::lround(std::fmax(-32768, std::fmin(32767, v)))); }

bool WriteFreeNmea(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w, std::string* error)
{
    std::string text, accel, start;
    for (int k = 0; k < w.iSeconds; ++k) {
        const TPoint p = PointAt(drive, w, k);
        const std::string stamp = Printf("[%lld]", static_cast<long long>(p.clock) * 1000);
        text += stamp;
        text += Rmc(p);
        text += stamp;
        text += Gga(p);
        for (int i = 0; i < kAccelPerSecond; ++i) {
            const TDriveState& s = StateAt(drive, w, k, i);
            // Milliseconds since the first fix: k = 2, i = 3 gives 2300. With the three 16-bit
            // values below, a record is 10 bytes.
            PutBE32u(accel, static_cast<uint32_t>(k * 1000 + i * (1000 / kAccelPerSecond)));
            // Up-down, left-right (right positive), front-rear (rear positive): 128 counts a G.
            PutBE16(accel, static_cast<uint16_t>(Clamp16(s.dAccUpG * 128)));
            PutBE16(accel, static_cast<uint16_t>(Clamp16(s.dAccLatG * 128)));
            // The drive's sign is turned to make rear positive: -0.5 G becomes +64.
            PutBE16(accel, static_cast<uint16_t>(Clamp16(-s.dAccLongG * 128)));
        }
    }
    // The start time in milliseconds needs more than 32 bits, so it is written as two halves, high
    // half first.
    const uint64_t ms = static_cast<uint64_t>(w.clock) * 1000;
    PutBE32u(start, static_cast<uint32_t>(ms >> 32));
    PutBE32u(start, static_cast<uint32_t>(ms));
    return AppendTopLevelBox(path, IsoBox("free", IsoBox("sttm", start) + IsoBox("gps ", text) + IsoBox("3gf ", accel)),
                             error);
}

// Half a turn maps to 2^31, so 45 degrees gives 536870912 and west or south stays negative.
int32_t Semicircles(double degrees) { return static_cast<int32_t>(std::llround(degrees / 180.0 * 2147483648.0)); }

bool WriteUuidGps(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w, std::string* error)
{
    // A uuid box begins with a 16-byte extended type, by which readers recognise it. The array has
    // no terminator, hence the explicit length below.
    static const unsigned char kId[16] = {0x9b, 0x63, 0x0f, 0x8d, 0x63, 0x74, 0x40, 0xec,
                                          0x82, 0x04, 0xbc, 0x5f, 0xf5, 0x09, 0x17, 0x28};
    std::string payload(reinterpret_cast<const char*>(kId), 16);
    payload += std::string(17, '\0');
    for (int k = 0; k < w.iSeconds; ++k) {
        const TPoint p = PointAt(drive, w, k);
        // Kept unsigned: clock 1700000000 becomes 3782844800, too large for a signed 32-bit field.
        PutBE32u(payload, static_cast<uint32_t>(p.clock + 2082844800));
        PutBE16(payload, static_cast<uint16_t>(std::lround(p.kmh / 1.609344)));
        // Filler that brings the record to its 20 bytes: 4 + 2 + 6 + 4 + 4.
        payload += std::string(6, '\0');
        PutBE32u(payload, static_cast<uint32_t>(Semicircles(p.lat)));
        PutBE32u(payload, static_cast<uint32_t>(Semicircles(p.lon)));
    }
    // In the movie box, where the camera (and ExifTool) keeps it.
    return AddMovieChild(path, IsoBox("uuid", payload), 0, error);
}

// Low byte first, unlike the PutBE helpers; the "GPS " records use this order.
void PutLE32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// |degrees| as ddmm.mmm x 1000.
uint32_t DegMinThousandths(double degrees)
{
    // 48.5125 degrees gives 48 * 100000 + 30750 = 4830750, which is 4830.750 times 1000.
    const double a = std::fabs(degrees);
    const int d = static_cast<int>(a);
    return static_cast<uint32_t>(int64_t{d} * 100000 + std::lround((a - d) * 60 * 1000));
}

bool WriteGpsBox(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w, std::string* error)
{
    std::string records;
    for (int k = 0; k < w.iSeconds; ++k) {
        const TPoint p = PointAt(drive, w, k);
        PutLE32(records, 1);  // a record
        PutLE32(records, 1);  // with a fix
        PutLE32(records, static_cast<uint32_t>(k));
        PutLE32(records, static_cast<uint32_t>(std::lround(p.kmh * 1000)));
        records.push_back(p.lat < 0 ? 'S' : 'N');
        PutLE32(records, DegMinThousandths(p.lat));
        records.push_back(p.lon < 0 ? 'W' : 'E');
        PutLE32(records, DegMinThousandths(p.lon));
        // The fields above take 26 bytes; these ten complete the 36-byte record.
        records += std::string(10, '\0');
    }
    records += std::string(36, '\0');  // the zero record that ends the list
    // The records count seconds from the movie's creation time; the box itself
    // lies at the top level, before the movie box.
    return InsertBeforeMovie(path, IsoBox("GPS ", records), w.clock, error);
}

// One GPMF item: key, type, element size, repeat, data padded to 4 bytes.
std::string Klv(const char* key, char type, int size, int repeat, const std::string& data)
{
    // Reads exactly four characters of the key. The caller must keep size * repeat equal to the
    // data length, and size has just one byte.
    std::string b(key, 4);
    b.push_back(type);
    b.push_back(static_cast<char>(size));
    PutBE16(b, static_cast<uint16_t>(repeat));
    b += data;
    // Padding is not counted in size or repeat. The outer modulo adds nothing to aligned data; 6
    // bytes get 2 more.
    b += std::string((4 - data.size() % 4) % 4, '\0');
    return b;
}

std::string Nest(const char* key, const std::string& inner)
{
    // Type 0 marks a container. Counting in 4-byte units works because Klv pads each inner item to
    // a multiple of 4.
    return Klv(key, '\0', 4, static_cast<int>(inner.size() / 4), inner);
}

std::string Longs(std::initializer_list<int64_t> values)
{
    std::string b;
    // Values must fit 32 signed bits; the largest longitude, 180 * 1e7 = 1800000000, does.
    for (int64_t v : values) PutBE32u(b, static_cast<uint32_t>(static_cast<int32_t>(v)));
    return b;
}

bool WriteGpmf(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w, bool gps9,
               std::string* error)
{
    TTrackSpec t;
    t.handler = "meta";
    std::string entry(6, '\0');
    PutBE16(entry, 1);  // data reference index
    PutBE32u(entry, 0);
    t.sampleEntry = IsoBox("gpmd", entry);
    for (int k = 0; k < w.iSeconds; ++k) {
        const TPoint p = PointAt(drive, w, k);
        std::string accl;
        for (int i = 0; i < kAccelPerSecond; ++i) {
            const TDriveState& s = StateAt(drive, w, k, i);
            // Up-down, left-right, front-rear in m/s^2, 418 counts each.
            for (double g : {s.dAccUpG, s.dAccLatG, s.dAccLongG})
                PutBE16(accl, static_cast<uint16_t>(Clamp16(g * kGravity * 418)));
        }
        // Readers divide by this, so it must equal the factor used above: 1 G is stored as 4099
        // and read back as about 9.806 m/s^2.
        std::string scal16;
        PutBE16(scal16, 418);
        const std::string accelStream = Nest("STRM", Klv("SIUN", 'c', 4, 1, "m/s2") + Klv("SCAL", 's', 2, 1, scal16) +
                                                         Klv("ACCL", 's', 6, kAccelPerSecond, accl));
        const std::tm u = Utc(p.clock);
        std::string gpsStream;
        if (gps9) {
            const int64_t days = (p.clock - 946684800) / 86400;
            // Clock 1700000000 splits into 8718 days and 80000000 ms.
            const int64_t msOfDay = (p.clock - 946684800) % 86400 * 1000;
            // Field order must match the TYPE letters and the nine scales below. Speed appears
            // twice at different scales: 90 km/h is 25 m/s, stored as 25000 and 2500. Seven longs
            // and two shorts make the declared 32 bytes.
            std::string rec = Longs({std::llround(p.lat * 1e7), std::llround(p.lon * 1e7), std::llround(p.alt * 1000),
                                     std::llround(p.kmh / 3.6 * 1000), std::llround(p.kmh / 3.6 * 100), days, msOfDay});
            PutBE16(rec, 150);  // DOP x 100
            PutBE16(rec, 3);    // 3-D fix
            gpsStream = Nest("STRM",
                             Klv("TYPE", 'c', 9, 1, "lllllllSS") +
                                 Klv("SCAL", 'l', 4, 9, Longs({10000000, 10000000, 1000, 1000, 100, 1, 1000, 100, 1})) +
                                 Klv("GPS9", '?', 32, 1, rec));
        } else {
            // GPS5 has no time field, so GPSU carries the UTC time as 16 characters.
            gpsStream = Nest(
                "STRM", Klv("GPSF", 'L', 4, 1, Longs({3})) +
                            Klv("GPSU", 'U', 16, 1,
                                Printf("%02d%02d%02d%02d%02d%02d.000", u.tm_year % 100, u.tm_mon + 1, u.tm_mday,
                                       u.tm_hour, u.tm_min, u.tm_sec)) +
                            Klv("SCAL", 'l', 4, 5, Longs({10000000, 10000000, 1000, 1000, 100})) +
                            Klv("GPS5", 'l', 20, 1,
                                Longs({std::llround(p.lat * 1e7), std::llround(p.lon * 1e7), std::llround(p.alt * 1000),
                                       std::llround(p.kmh / 3.6 * 1000), std::llround(p.kmh / 3.6 * 100)})));
        }
        std::string devc = Klv("DVID", 'L', 4, 1, Longs({1}));
        devc += Klv("DVNM", 'c', 6, 1, "Camera");
        devc += accelStream;
        devc += gpsStream;
        t.samples.push_back(Nest("DEVC", devc));
        // Grows in step with samples, one entry for each one-second sample.
        t.durations.push_back(1000);
    }
    return AddTrack(path, t, w.clock, error);
}

bool WriteTextNmea(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w, std::string* error)
{
    TTrackSpec t;
    t.handler = "text";
    std::string entry(6, '\0');
    PutBE16(entry, 1);              // data reference index
    PutBE32u(entry, 0);             // display flags
    entry += "\x01\xff";            // justification
    PutBE32u(entry, 0);             // background colour
    entry += std::string(8, '\0');  // text box
    // Explicit lengths, because the zero bytes would otherwise end the literals early.
    entry += std::string(4, '\0') + std::string("\0\x01\0\x12", 4) + std::string("\xff\xff\xff\xff", 4);  // style
    std::string ftab;
    PutBE16(ftab, 1);
    // The font's ID, which the style record above refers to.
    PutBE16(ftab, 1);
    // The first byte is the length of the name and must change with it.
    ftab += std::string("\x04", 1) + "Sans";
    entry += IsoBox("ftab", ftab);
    t.sampleEntry = IsoBox("tx3g", entry);
    for (int k = 0; k < w.iSeconds; ++k) {
        const TPoint p = PointAt(drive, w, k);
        std::string text = Rmc(p) + Gga(p);
        // Every second sample, so five lines a second at 0.0, 0.2 and so on to 0.8.
        for (int i = 0; i < kAccelPerSecond; i += 2) {
            const TDriveState& s = StateAt(drive, w, k, i);
            text += Printf("$BEGINGSENSOR:%+.3f:%+.3f:%+.3f\r\n", s.dAccLatG, s.dAccLongG, s.dAccUpG);
        }
        std::string sample;
        // A timed-text sample starts with its byte length in 16 bits, which limits one second's
        // text to 65535 bytes.
        PutBE16(sample, static_cast<uint16_t>(text.size()));
        t.samples.push_back(sample + text);
        t.durations.push_back(1000);
    }
    return AddTrack(path, t, w.clock, error);
}

}  // namespace

const std::vector<std::string>& TelemetryLayoutNames()
{
    // Keep in step with the comparisons in AddLayoutTelemetry; a name only listed here would be
    // refused there.
    static const std::vector<std::string> names = {"iso-free-gps-3gf", "iso-uuid-semicircles", "iso-gps-box",
                                                   "iso-gpmd-track",   "iso-gpmd-track-gps9",  "iso-text-nmea"};
    return names;
}

bool AddLayoutTelemetry(const std::string& path, const TDriveSimulation& drive, const TLayoutWrite& w,
                        std::string* error)
{
    const std::string& l = w.strLayout;
    if (l == "iso-free-gps-3gf") return WriteFreeNmea(path, drive, w, error);
    if (l == "iso-uuid-semicircles") return WriteUuidGps(path, drive, w, error);
    if (l == "iso-gps-box") return WriteGpsBox(path, drive, w, error);
    if (l == "iso-gpmd-track") return WriteGpmf(path, drive, w, false, error);
    if (l == "iso-gpmd-track-gps9") return WriteGpmf(path, drive, w, true, error);
    if (l == "iso-text-nmea") return WriteTextNmea(path, drive, w, error);
    // Reached before any writer runs, so an unknown name leaves the file untouched. The error
    // pointer may be null.
    if (error) *error = "unknown telemetry layout: " + l;
    return false;
}

}  // namespace vistrak::cardgen
