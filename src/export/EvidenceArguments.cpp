#include "EvidenceArguments.h"

#include "FieldDecoding.h"
#include "FixAtPosition.h"
#include "SpeedUnits.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace vistrak {

int SpeedInUnit(int kmh, int unit)
{
    return SpeedReadoutValue(kmh, unit).value_or(SpeedReadoutValue(kmh, 0).value_or(kmh));
}

QString FixDateTimeText(const TGPSDATA& g)
{
    return QString::fromStdString(FixTime(g).value_or(""));
}

namespace {

QString SrtTime(double seconds)
{
    const long long ms = std::llround(std::max(0.0, seconds) * 1000);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                             ms % 1000);
}

// Alignment of a corner as the subtitles filter's force_style reads it: the
// SSA numbering (1-3 bottom left to right, +4 top), not the keypad layout.
int Alignment(TCorner c)
{
    switch (c) {
    case TCorner::TopLeft: return 5;
    case TCorner::TopRight: return 7;
    case TCorner::BottomLeft: return 1;
    case TCorner::BottomRight: return 3;
    }
    return 1;
}

int Even(double v) { return std::max(2, static_cast<int>(std::lround(v / 2)) * 2); }

// The rear picture's size in a picture-in-picture: a third of the front's width.
QSize PipSize(const TEvidenceSource& s)
{
    const int w = Even(s.frontSize.width() / 3.0);
    const int h = Even(static_cast<double>(w) * s.rearSize.height() / std::max(1, s.rearSize.width()));
    return {w, h};
}

int SideRearWidth(const TEvidenceSource& s)
{
    return Even(static_cast<double>(s.frontSize.height()) * s.rearSize.width() / std::max(1, s.rearSize.height()));
}

// The sound's codec arguments: none kept (-an); a codec the MP4 file holds as
// it is is copied, any other (the PCM of AVI and MOV recordings) becomes AAC.
QStringList SoundArguments(bool keep, const QString& codec)
{
    if (!keep) return {"-an"};
    if (SoundFitsMp4(codec)) return {"-c:a", "copy"};
    return {"-c:a", "aac", "-b:a", "128k"};
}

} // namespace

bool SoundFitsMp4(const QString& codec)
{
    return codec == QLatin1String("aac") || codec == QLatin1String("mp3");
}

QString OverlayText(const std::vector<TGPSDATA>& gps, int fix, const TEvidenceOverlay& overlay)
{
    if (fix < 0 || static_cast<size_t>(fix) >= gps.size()) return {};
    const TGPSDATA& g = gps[static_cast<size_t>(fix)];
    QStringList lines;
    if (overlay.time && g.bTimed) lines << FixDateTimeText(g);
    if (overlay.speed) lines << QString::number(SpeedInUnit(g.usSpeed, overlay.speedUnit)) + " " +
                                    (SpeedUnitText(overlay.speedUnit).isEmpty() ? SpeedUnitText(0) : SpeedUnitText(overlay.speedUnit));
    if (overlay.position)
        lines << QString::asprintf("%.6f%c %.6f%c", std::fabs(g.dwLat), g.dwLat < 0 ? 'S' : 'N',
                                   std::fabs(g.dwLon), g.dwLon < 0 ? 'W' : 'E');
    return lines.join(QLatin1Char('\n'));
}

QString OverlaySubtitles(const std::vector<TGPSDATA>& gps, double from, double to,
                         const TEvidenceOverlay& overlay)
{
    // In microseconds of the recording, as the readout's positions are.
    const int64_t fromUs = std::llround(std::max(0.0, from) * 1e6);
    const int64_t toUs = std::llround(to * 1e6);
    QString out;
    int cue = 0;
    for (int64_t k = FixIndexAt(fromUs); k < static_cast<int64_t>(gps.size()) && FixStartUs(k) < toUs; ++k) {
        const QString text = OverlayText(gps, static_cast<int>(k), overlay);
        if (text.isEmpty()) continue;
        const int64_t start = std::max(fromUs, FixStartUs(k)) - fromUs;
        const int64_t end = std::min(toUs, FixStartUs(k + 1)) - fromUs;
        if (end <= start) continue;
        out += QString::number(++cue) + "\n" + SrtTime(start / 1e6) + " --> " + SrtTime(end / 1e6) + "\n" + text +
               "\n\n";
    }
    return out;
}

QSize EvidenceOutputSize(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    switch (o.channels) {
    case TEvidenceChannels::Front: return s.frontSize;
    case TEvidenceChannels::Rear: return s.rearSize;
    case TEvidenceChannels::Both:
        if (o.layout == TEvidenceLayout::SideBySide)
            return {s.frontSize.width() + SideRearWidth(s), s.frontSize.height()};
        return s.frontSize;
    }
    return {};
}

QString EvidenceFilterGraph(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    QStringList chains;
    QString last;
    const QString single = o.channels == TEvidenceChannels::Rear ? QString::number(s.rearVideo)
                                                                 : QString::number(s.frontVideo);
    if (o.channels != TEvidenceChannels::Both) {
        chains << "[0:v:" + single + "]setpts=PTS-STARTPTS[c]";
        last = "[c]";
    } else {
        chains << "[0:v:" + QString::number(s.frontVideo) + "]setpts=PTS-STARTPTS[f]";
        const QString rear = "[1:v:" + QString::number(s.rearVideo) + "]setpts=PTS-STARTPTS,";
        if (o.layout == TEvidenceLayout::SideBySide) {
            chains << rear + "scale=" + QString::number(SideRearWidth(s)) + ":" +
                          QString::number(s.frontSize.height()) + "[r]";
            chains << "[f][r]hstack=inputs=2:shortest=1[c]";
        } else {
            const QSize p = PipSize(s);
            chains << rear + "scale=" + QString::number(p.width()) + ":" + QString::number(p.height()) +
                          (o.pipMirror ? ",hflip" : "") + "[r]";
            const int m = Even(s.frontSize.height() / 40.0);  // margin from the edges
            const bool left = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::BottomLeft;
            const bool top = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::TopRight;
            const QString x = left ? QString::number(m) : "W-w-" + QString::number(m);
            const QString y = top ? QString::number(m) : "H-h-" + QString::number(m);
            chains << "[f][r]overlay=x=" + x + ":y=" + y + ":shortest=1[c]";
        }
        last = "[c]";
    }
    QString tail = last + "format=yuv420p";
    if (o.overlay.Any()) {
        // A dark opaque box (BorderStyle 3) behind white text, in the chosen
        // corner; sizes are in the subtitle renderer's 288-line frame.
        tail += QStringLiteral(",subtitles=f=") + kOverlayFileName +
                ":force_style='Fontname=DejaVu Sans,Fontsize=12,PrimaryColour=&H00FFFFFF,"
                "OutlineColour=&H40000000,BackColour=&H40000000,BorderStyle=3,Outline=2,Shadow=0,"
                "MarginL=8,MarginR=8,MarginV=8,Alignment=" +
                QString::number(Alignment(o.overlay.corner)) + "'";
    }
    chains << tail + "[v]";
    return chains.join(QLatin1Char(';'));
}

double EvidenceDuration(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    const double end = o.to < 0 ? s.duration : std::min(o.to, s.duration > 0 ? s.duration : o.to);
    return std::max(0.0, end - o.from);
}

QStringList EvidenceArguments(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    const QString dur = QString::number(EvidenceDuration(s, o), 'f', 6);
    const QString from = QString::number(o.from, 'f', 6);
    QStringList a{"-hide_banner", "-nostdin", "-loglevel", "error", "-nostats", "-progress", "pipe:1", "-y"};
    const bool rearOnly = o.channels == TEvidenceChannels::Rear;
    const QString first = rearOnly ? s.rearFile : s.frontFile;
    // The sound is the front file's (the cabin's microphone), also under the
    // rear picture of a front/rear pair: then the front file is an input of its own.
    const bool sound = s.frontAudio && o.keepSound;
    const bool soundOfItsOwn = sound && first != s.frontFile;
    a << "-ss" << from << "-i" << first;

    if (IsStreamCopy(o)) {
        // Input seeking with stream copy starts at the key frame at or before
        // `from`; the packets go through untouched.
        if (soundOfItsOwn) a << "-ss" << from << "-i" << s.frontFile;
        a << "-map" << "0:v:" + QString::number(rearOnly ? s.rearVideo : s.frontVideo);
        if (sound) a << "-map" << (soundOfItsOwn ? "1:a:0" : "0:a:0");
        a << "-c:v" << "copy" << SoundArguments(sound, s.frontAudioCodec);
        a << "-t" << dur << "-avoid_negative_ts" << "make_zero" << "-movflags" << "+faststart" << o.output;
        return a;
    }

    int next = 1;
    if (o.channels == TEvidenceChannels::Both) {
        a << "-ss" << from << "-i" << s.rearFile;
        ++next;
    }
    int soundInput = 0;
    if (soundOfItsOwn) {
        a << "-ss" << from << "-i" << s.frontFile;
        soundInput = next++;
    }
    int subtitles = -1;
    if (o.overlay.Any()) {
        a << "-i" << kOverlayFileName;
        subtitles = next++;
    }
    // Input seeking while decoding is exact: the tool decodes from the key frame
    // before `from` and drops the pictures before it.
    a << "-filter_complex" << EvidenceFilterGraph(s, o) << "-map" << "[v]";
    if (sound) a << "-map" << QString::number(soundInput) + ":a:0";
    if (subtitles >= 0) a << "-map" << QString::number(subtitles) + ":s:0";
    const char* crf = o.quality == TQualityPreset::Small ? "28" : o.quality == TQualityPreset::High ? "18" : "23";
    const char* preset = o.quality == TQualityPreset::High ? "medium" : "veryfast";
    a << "-c:v" << "libx264" << "-preset" << preset << "-crf" << crf;
    a << SoundArguments(sound, s.frontAudioCodec);
    if (subtitles >= 0) a << "-c:s" << "mov_text" << "-metadata:s:s:0" << "handler_name=Telemetry";
    a << "-t" << dur << "-movflags" << "+faststart" << o.output;
    return a;
}

void TProgressReader::Feed(const QByteArray& piece)
{
    m_partial += piece;
    qsizetype nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(nl).trimmed();
        m_partial.remove(0, nl + 1);
        if (line.startsWith("out_time_us=")) {
            bool ok = false;
            const qlonglong us = line.mid(12).toLongLong(&ok);
            if (ok && us >= 0) m_seconds = us / 1e6;
        } else if (line == "progress=end") {
            m_ended = true;
        }
    }
}

} // namespace vistrak
