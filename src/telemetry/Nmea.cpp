/*
 * Extracts position fixes from text that may hold other data between its NMEA sentences.
 * ParseFixes looks for each '$', checks the checksum if there is one, splits the sentence at its
 * commas and acts on RMC and GGA. Each RMC sentence of sufficient length adds one entry, valid or
 * not, so damaged ones keep their place in the sequence. GGA adds no entry; it supplies the
 * altitude of the RMC with the same time of day, whichever of the two comes first.
 */
#include "Nmea.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vistrak::nmea {

namespace {

bool AllDigits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A decimal number "123" or "12.5" (no sign, no exponent).
bool ParseDecimal(std::string_view s, double& out)
{
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    // Either side of the dot may be missing, so "5." and ".5" pass, while a lone dot or a second
    // dot fails. Checking digits first keeps out forms that strtod would accept, such as signs,
    // exponents and "nan".
    if ((whole.empty() && frac.empty()) || (!whole.empty() && !AllDigits(whole)) || (!frac.empty() && !AllDigits(frac)))
        return false;
    if (s.size() > 32) return false;
    // strtod needs a terminated string, which a view into the text does not provide, hence the
    // copy.
    out = std::strtod(std::string(s).c_str(), nullptr);
    return std::isfinite(out);
}

// Callers must have checked that both characters exist and are digits.
int Digits2(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<std::string_view> Fields(std::string_view body)
{
    std::vector<std::string_view> f;
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        // Empty fields are kept, since the sentences are read by field position: "A,,N" gives
        // three fields.
        f.push_back(body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
        if (f.size() > 32) break;
    }
    return f;
}

// Seconds of the day of "hhmmss[.sss]", -1 when it is not a time.
double TimeOfDay(std::string_view t)
{
    if (t.size() < 6 || !AllDigits(t.substr(0, 6))) return -1;
    double sec = 0;
    // The seconds are parsed from the fifth character on to include their fraction: "123519.5"
    // gives 43200 + 2100 + 19.5 = 45319.5. The limit of 61 admits a leap second.
    if (!ParseDecimal(t.substr(4), sec)) return -1;
    const int h = Digits2(t, 0), m = Digits2(t, 2);
    if (h > 23 || m > 59 || sec >= 61) return -1;
    return h * 3600 + m * 60 + sec;
}

}  // namespace

bool ParseCoordinate(std::string_view value, std::string_view hemisphere, double& degrees)
{
    const size_t dot = value.find('.');
    const size_t intDigits = dot == std::string_view::npos ? value.size() : dot;
    // The last two digits before the dot are minutes and the one to three before them degrees:
    // "4807.038" with "N" is 48 + 7.038 / 60 = 48.1173. The result is written on success only, and
    // its range is not checked here.
    if (intDigits < 3 || intDigits > 5) return false;
    double minutes = 0, whole = 0;
    if (!ParseDecimal(value.substr(intDigits - 2), minutes) || !ParseDecimal(value.substr(0, intDigits - 2), whole))
        return false;
    if (minutes >= 60) return false;
    double d = whole + minutes / 60;
    if (hemisphere == "S" || hemisphere == "W") d = -d;
    else if (hemisphere != "N" && hemisphere != "E") return false;
    degrees = d;
    return true;
}

std::vector<TNmeaFix> ParseFixes(std::string_view text)
{
    std::vector<TNmeaFix> out;
    std::vector<double> fixTime;  // time of day of each fix, -1 when unknown
    // -2 matches no time of day, nor the -1 of an unknown one, so no altitude is pending at first.
    double pendingAltTime = -2, pendingAlt = 0;
    size_t at = 0;
    while ((at = text.find('$', at)) != std::string_view::npos) {
        const size_t start = at + 1;
        // A new '$' also ends a sentence, so one that was cut short does not swallow its
        // successor. The search resumes at the terminator itself, which may be that '$'.
        size_t end = text.find_first_of("$\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        at = end;
        std::string_view sentence = text.substr(start, end - start);
        // A sentence without '*' is accepted as it is; one with '*' needs two hex digits that
        // match the sum.
        bool sound = true;
        const size_t star = sentence.find('*');
        if (star != std::string_view::npos) {
            // A checksum is the XOR of everything between '$' and '*'.
            unsigned sum = 0;
            for (size_t i = 0; i < star; ++i) sum ^= static_cast<uint8_t>(sentence[i]);
            const int hi = star + 1 < sentence.size() ? Hex(sentence[star + 1]) : -1;
            const int lo = star + 2 < sentence.size() ? Hex(sentence[star + 2]) : -1;
            sound = hi >= 0 && lo >= 0 && static_cast<unsigned>(hi * 16 + lo) == sum;
            sentence = sentence.substr(0, star);
        }
        if (sentence.size() < 6) continue;
        // The first two characters name the talker and are skipped, so "GPRMC" and "GNRMC" are
        // treated alike.
        const std::string_view kind = sentence.substr(2, 3);
        const std::vector<std::string_view> f = Fields(sentence);
        if (kind == "RMC") {
            TNmeaFix nf;
            double tod = -1;
            if (sound && f.size() >= 10) {
                tod = TimeOfDay(f[1]);
                double knots = 0;
                const bool dateOk = f[9].size() == 6 && AllDigits(f[9]);
                // The chain may fill in the latitude and then fail, so the position means
                // something only when valid is set. An empty speed field counts as 0 knots.
                nf.valid = f[2] == "A" && tod >= 0 && dateOk && ParseCoordinate(f[3], f[4], nf.fix.lat) &&
                           ParseCoordinate(f[5], f[6], nf.fix.lon) && (f[7].empty() || ParseDecimal(f[7], knots));
                if (nf.valid) {
                    nf.fix.speedKmh = knots * 1.852;
                    const int day = Digits2(f[9], 0), month = Digits2(f[9], 2), yy = Digits2(f[9], 4);
                    // Two-digit years split at 70: 94 becomes 1994 and 25 becomes 2025.
                    const int year = yy >= 70 ? 1900 + yy : 2000 + yy;
                    if (month < 1 || month > 12 || day < 1 || day > 31) {
                        nf.valid = false;
                    } else {
                        nf.fix.utc = layout::DaysFromCivil(year, static_cast<unsigned>(month),
                                                           static_cast<unsigned>(day)) *
                                         86400 +
                                     static_cast<int64_t>(tod);
                        // Exact comparison of doubles works because TimeOfDay computes both from
                        // the same digits.
                        if (pendingAltTime == tod) nf.fix.altitude = pendingAlt;
                    }
                }
            }
            out.push_back(nf);
            fixTime.push_back(nf.valid ? tod : -1);
        } else if (kind == "GGA" && sound && f.size() >= 10) {
            const double tod = TimeOfDay(f[1]);
            double alt = 0;
            // ParseDecimal takes no sign, so a minus is cut off first and applied afterwards. An
            // empty altitude fails to parse and the sentence is skipped.
            if (tod < 0 || !ParseDecimal(f[9].substr(!f[9].empty() && f[9][0] == '-' ? 1 : 0), alt)) continue;
            if (!f[9].empty() && f[9][0] == '-') alt = -alt;
            // An invalid fix carries -1 here and so takes no altitude; the value then waits for a
            // later RMC of the same time.
            if (!out.empty() && fixTime.back() == tod) out.back().fix.altitude = alt;
            else pendingAltTime = tod, pendingAlt = alt;
        }
    }
    return out;
}

}  // namespace vistrak::nmea
