// A timed-text track ("tx3g" or "text" sample entry) whose samples hold NMEA
// sentences: each sample is a 16-bit big-endian text length and the text. RMC
// sentences give the fixes (GGA ones their altitude); "$BEGINGSENSOR:x:y:z"
// lines, where present, give G-sensor samples in G (left-right, front-rear,
// up-down).
#include "IsoLayouts.h"
#include "Nmea.h"

#include <cmath>
#include <cstdlib>

namespace vistrak::layout {

namespace {

constexpr uint32_t kMaxSampleBytes = 1 << 20;

// "+0.12" and the like; false for anything else.
bool SignedDecimal(std::string_view s, double& v)
{
    if (s.empty() || s.size() > 24) return false;
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool digit = false, dot = false;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] >= '0' && s[k] <= '9') digit = true;
        else if (s[k] == '.' && !dot) dot = true;
        else return false;
    }
    if (!digit) return false;
    v = std::strtod(std::string(s).c_str(), nullptr);
    return std::isfinite(v);
}

void ReadSensorLines(std::string_view text, TReadout& out)
{
    static constexpr std::string_view kTag = "$BEGINGSENSOR:";
    for (size_t at = text.find(kTag); at != std::string_view::npos; at = text.find(kTag, at + 1)) {
        std::string_view rest = text.substr(at + kTag.size());
        rest = rest.substr(0, rest.find_first_of("$\r\n"));
        double v[3];
        int n = 0;
        while (n < 3) {
            const size_t colon = rest.find(':');
            if (!SignedDecimal(rest.substr(0, colon), v[n])) break;
            ++n;
            if (colon == std::string_view::npos) break;
            rest = rest.substr(colon + 1);
        }
        if (n == 3) out.AddAccel({v[0], v[1], v[2]});
    }
}

}  // namespace

bool ReadTextNmea(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env)
{
    iso::TTrack track;
    for (iso::TTrack& t : iso::Tracks(src, p.moov))
        if (t.trak.start == p.box.start) track = std::move(t);
    if (!iso::ReadSamples(src, track, kMaxTelemetrySamples)) return false;
    TReadout out;
    bool sentences = false;
    std::string buf;
    // Real samples lie side by side, so all of them together are at most the file;
    // tables that point many samples at the same bytes stop there.
    int64_t budget = src.Size();
    for (const iso::TSample& sample : track.samples) {
        CheckStop(env);
        if ((budget -= sample.size) < 0) break;
        if (sample.size < 2 || sample.size > kMaxSampleBytes) continue;
        buf.resize(sample.size);
        if (src.ReadAt(sample.offset, buf.data(), buf.size()) != buf.size()) continue;
        const size_t length = std::min<size_t>(static_cast<uint8_t>(buf[0]) << 8 | static_cast<uint8_t>(buf[1]),
                                               buf.size() - 2);
        const std::string_view text(buf.data() + 2, length);
        const std::vector<nmea::TNmeaFix> fixes = nmea::ParseFixes(text);
        for (const nmea::TNmeaFix& f : fixes) out.AddFix(f.fix, f.valid);
        const size_t before = out.accel.size();
        ReadSensorLines(text, out);
        sentences = sentences || !fixes.empty() || out.accel.size() != before;
        if (out.Full()) break;
    }
    // A subtitle track of plain text is not telemetry.
    if (!sentences) return false;
    Commit(out, kLayoutTextNmea, c, rec, env);
    return true;
}

}  // namespace vistrak::layout
