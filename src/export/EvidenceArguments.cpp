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

QString FixDateTimeText(const TGPSDATA& g) { return QString::fromStdString(FixTime(g).value_or("")); }

namespace {

QString SrtTime(double seconds)
{
    const long long ms = std::llround(std::max(0.0, seconds) * 1000);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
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

// The second picture's size in a picture-in-picture of two: a third of the
// first's width.
QSize PipSize(const QSize& first, const QSize& second)
{
    const int w = Even(first.width() / 3.0);
    const int h = Even(static_cast<double>(w) * second.height() / std::max(1, second.width()));
    return {w, h};
}

// The second picture's width beside the first, at the first's height.
int SideWidth(const QSize& first, const QSize& second)
{
    return Even(static_cast<double>(first.height()) * second.width() / std::max(1, second.height()));
}

// A grid of three to six pictures: two columns up to four, three above; each
// cell the first picture's size, smaller where the grid would be wider than
// a 4K picture.
constexpr int kGridWidth = 3840;
int GridColumns(size_t count) { return count <= 4 ? 2 : 3; }
QSize GridCell(const QSize& first, size_t count)
{
    const int cols = GridColumns(count);
    if (cols * first.width() <= kGridWidth) return first;
    const double f = static_cast<double>(kGridWidth) / (cols * first.width());
    return {Even(first.width() * f), Even(first.height() * f)};
}

// The small pictures of a picture-in-picture of three or more: in a row along
// the chosen corner's edge, each as wide as a third of the first picture or
// less, so that all fit in its width.
int InsetWidth(const QSize& first, size_t count, int margin)
{
    const int insets = static_cast<int>(count) - 1;
    return Even(std::min(first.width() / 3.0, (first.width() - margin * (insets + 1)) / double(insets)));
}
int InsetHeight(int width, const QSize& size)
{
    return Even(static_cast<double>(width) * size.height() / std::max(1, size.width()));
}
int PipMargin(const QSize& first) { return Even(first.height() / 40.0); }

// A picture of the composition: a pad of the filter graph and its size.
struct TPicture {
    QString pad;
    QSize size;
    bool rear = false;  // the rear channel: mirrored with pipMirror
};

// The sound's codec arguments: none kept (-an); a codec the MP4 file holds as
// it is is copied, any other (the PCM of AVI and MOV recordings) becomes AAC.
QStringList SoundArguments(bool keep, const QString& codec)
{
    if (!keep) return {"-an"};
    if (SoundFitsMp4(codec)) return {"-c:a", "copy"};
    return {"-c:a", "aac", "-b:a", "128k"};
}

}  // namespace

bool SoundFitsMp4(const QString& codec) { return codec == QLatin1String("aac") || codec == QLatin1String("mp3"); }

QString OverlayText(const std::vector<TGPSDATA>& gps, int fix, const TEvidenceOverlay& overlay)
{
    if (fix < 0 || static_cast<size_t>(fix) >= gps.size()) return {};
    const TGPSDATA& g = gps[static_cast<size_t>(fix)];
    QStringList lines;
    if (overlay.time && g.bTimed) lines << FixDateTimeText(g);
    if (overlay.speed)
        lines << QString::number(SpeedInUnit(g.usSpeed, overlay.speedUnit)) + " " +
                     (SpeedUnitText(overlay.speedUnit).isEmpty() ? SpeedUnitText(0) : SpeedUnitText(overlay.speedUnit));
    if (overlay.position)
        lines << QString::asprintf("%.6f%c %.6f%c", std::fabs(g.dwLat), g.dwLat < 0 ? 'S' : 'N', std::fabs(g.dwLon),
                                   g.dwLon < 0 ? 'W' : 'E');
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Appends the cues of the fixes shown in seconds [from, to) of a recording,
// their times counted from `shift` seconds into the export.
void AppendCues(QString& out, int& cue, const std::vector<TGPSDATA>& gps, double from, double to, double shift,
                const TEvidenceOverlay& overlay)
{
    // In microseconds of the recording, as the readout's positions are.
    const int64_t fromUs = std::llround(std::max(0.0, from) * 1e6);
    const int64_t toUs = std::llround(to * 1e6);
    const int64_t shiftUs = std::llround(shift * 1e6);
    for (int64_t k = FixIndexAt(fromUs); k < static_cast<int64_t>(gps.size()) && FixStartUs(k) < toUs; ++k) {
        const QString text = OverlayText(gps, static_cast<int>(k), overlay);
        if (text.isEmpty()) continue;
        const int64_t start = std::max(fromUs, FixStartUs(k)) - fromUs;
        const int64_t end = std::min(toUs, FixStartUs(k + 1)) - fromUs;
        if (end <= start) continue;
        out += QString::number(++cue) + "\n" + SrtTime((shiftUs + start) / 1e6) + " --> " +
               SrtTime((shiftUs + end) / 1e6) + "\n" + text + "\n\n";
    }
}

}  // namespace

QString OverlaySubtitles(const std::vector<TGPSDATA>& gps, double from, double to, const TEvidenceOverlay& overlay)
{
    QString out;
    int cue = 0;
    AppendCues(out, cue, gps, from, to, 0, overlay);
    return out;
}

QString OverlaySubtitles(const std::vector<TEvidencePart>& parts, const TEvidenceOverlay& overlay)
{
    QString out;
    int cue = 0;
    double shift = 0;
    for (const TEvidencePart& p : parts) {
        AppendCues(out, cue, p.gps, p.from, p.to, shift, overlay);
        shift += p.Seconds();
    }
    return out;
}

namespace {

QSize ComposedSize(const std::vector<QSize>& sizes, const TEvidenceOptions& o)
{
    if (sizes.empty()) return {};
    const QSize first = sizes.front();
    if (sizes.size() == 1 || o.layout == TEvidenceLayout::PictureInPicture) return first;
    if (sizes.size() == 2) return {first.width() + SideWidth(first, sizes[1]), first.height()};
    const QSize cell = GridCell(first, sizes.size());
    const int cols = GridColumns(sizes.size());
    const int rows = static_cast<int>((sizes.size() + cols - 1) / cols);
    return {cols * cell.width(), rows * cell.height()};
}

// Chains of a grid of three or more pictures, ending in [c]: every picture
// fitted into its cell, kept at its own aspect with black beside it; the cells
// left over in the last row stay black.
void AppendGrid(QStringList& chains, const std::vector<TPicture>& pics)
{
    const QSize cell = GridCell(pics.front().size, pics.size());
    const int cols = GridColumns(pics.size());
    const QString w = QString::number(cell.width()), h = QString::number(cell.height());
    QString inputs;
    QStringList places;
    for (size_t i = 0; i < pics.size(); ++i) {
        const QString g = "[g" + QString::number(i) + "]";
        chains << "[" + pics[i].pad + "]setpts=PTS-STARTPTS,scale=" + w + ":" + h +
                      ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2,setsar=1" + g;
        inputs += g;
        places << QString::number(static_cast<int>(i) % cols * cell.width()) + "_" +
                      QString::number(static_cast<int>(i) / cols * cell.height());
    }
    chains << inputs + "xstack=inputs=" + QString::number(pics.size()) + ":layout=" + places.join('|') +
                  ":fill=black:shortest=1[c]";
}

// Chains of three or more pictures in one, ending in [c]: the first large, the
// others small in a row against the chosen corner, in order from left to right.
void AppendInsets(QStringList& chains, const std::vector<TPicture>& pics, const TEvidenceOptions& o)
{
    const QSize first = pics.front().size;
    const bool left = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::BottomLeft;
    const bool top = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::TopRight;
    const int m = PipMargin(first);
    const int iw = InsetWidth(first, pics.size(), m);
    const int row = static_cast<int>(pics.size() - 1) * (iw + m) - m;  // the row's width
    const int start = left ? m : first.width() - m - row;
    const QString y = top ? QString::number(m) : "H-h-" + QString::number(m);
    chains << "[" + pics[0].pad + "]setpts=PTS-STARTPTS[o0]";
    for (size_t i = 1; i < pics.size(); ++i) {
        const QString n = QString::number(i);
        chains << "[" + pics[i].pad + "]setpts=PTS-STARTPTS,scale=" + QString::number(iw) + ":" +
                      QString::number(InsetHeight(iw, pics[i].size)) + (o.pipMirror && pics[i].rear ? ",hflip" : "") +
                      "[i" + n + "]";
        const QString x = QString::number(start + static_cast<int>(i - 1) * (iw + m));
        const QString out = i + 1 == pics.size() ? QStringLiteral("[c]") : "[o" + n + "]";
        chains << "[o" + QString::number(i - 1) + "][i" + n + "]overlay=x=" + x + ":y=" + y + ":shortest=1" + out;
    }
}

// The filter graph from the pads of the pictures (inputs' streams "0:v:0", or
// labels of chains before), in the order they are laid out; it ends in [v].
QString GraphFrom(const std::vector<TPicture>& pics, const TEvidenceOptions& o)
{
    QStringList chains;
    const QSize first = pics.front().size;
    const bool pip = o.layout == TEvidenceLayout::PictureInPicture;
    const bool left = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::BottomLeft;
    const bool top = o.pipCorner == TCorner::TopLeft || o.pipCorner == TCorner::TopRight;
    if (pics.size() == 1) {
        chains << "[" + pics[0].pad + "]setpts=PTS-STARTPTS[c]";
    } else if (pics.size() == 2) {
        chains << "[" + pics[0].pad + "]setpts=PTS-STARTPTS[f]";
        const QString r = "[" + pics[1].pad + "]setpts=PTS-STARTPTS,";
        if (!pip) {
            chains << r + "scale=" + QString::number(SideWidth(first, pics[1].size)) + ":" +
                          QString::number(first.height()) + "[r]";
            chains << "[f][r]hstack=inputs=2:shortest=1[c]";
        } else {
            const QSize p = PipSize(first, pics[1].size);
            chains << r + "scale=" + QString::number(p.width()) + ":" + QString::number(p.height()) +
                          (o.pipMirror && pics[1].rear ? ",hflip" : "") + "[r]";
            const int m = PipMargin(first);  // margin from the edges
            const QString x = left ? QString::number(m) : "W-w-" + QString::number(m);
            const QString y = top ? QString::number(m) : "H-h-" + QString::number(m);
            chains << "[f][r]overlay=x=" + x + ":y=" + y + ":shortest=1[c]";
        }
    } else if (!pip) {
        AppendGrid(chains, pics);
    } else {
        AppendInsets(chains, pics, o);
    }
    QString tail = "[c]format=yuv420p";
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

}  // namespace

QSize EvidenceOutputSize(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    std::vector<QSize> sizes;
    for (const TChannelName c : ExportedChannels(o)) sizes.push_back(s.Stream(c).size);
    return ComposedSize(sizes, o);
}

namespace {

QString Seconds(double v) { return QString::number(v, 'f', 6); }

const char* Crf(TQualityPreset q)
{
    return q == TQualityPreset::Small ? "28" : q == TQualityPreset::High ? "18" : "23";
}
const char* Preset(TQualityPreset q) { return q == TQualityPreset::High ? "medium" : "veryfast"; }

}  // namespace

QString EvidenceFilterGraph(const TEvidenceSource& s, const TEvidenceOptions& o)
{
    std::vector<TPicture> pics;
    int input = 0;
    for (const TChannelName c : ExportedChannels(o)) {
        const TEvidenceStream stream = s.Stream(c);
        pics.push_back(
            {QString::number(input++) + ":v:" + QString::number(stream.video), stream.size, c == TChannelName::Rear});
    }
    return GraphFrom(pics, o);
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
    const std::vector<TChannelName> channels = ExportedChannels(o);
    const TEvidenceStream firstStream = s.Stream(channels.front());
    const QString first = firstStream.file;
    // The sound is the front file's (the cabin's microphone), also under the
    // other channels' pictures of a set of files: then the front file is an
    // input of its own.
    const bool sound = s.frontAudio && o.keepSound;
    const bool soundOfItsOwn = sound && first != s.frontFile;
    a << "-ss" << from << "-i" << first;

    if (IsStreamCopy(o)) {
        // Input seeking with stream copy starts at the key frame at or before
        // `from`; the packets go through untouched.
        // clang-format off
        if (soundOfItsOwn) a << "-ss" << from << "-i" << s.frontFile;
        a << "-map" << "0:v:" + QString::number(firstStream.video);
        if (sound) a << "-map" << (soundOfItsOwn ? "1:a:0" : "0:a:0");
        a << "-c:v" << "copy" << SoundArguments(sound, s.frontAudioCodec);
        a << "-t" << dur << "-avoid_negative_ts" << "make_zero" << "-movflags" << "+faststart" << o.output;
        // clang-format on
        return a;
    }

    // One input a channel, in the order EvidenceFilterGraph numbers them.
    int next = 1;
    for (size_t i = 1; i < channels.size(); ++i) {
        a << "-ss" << from << "-i" << s.Stream(channels[i]).file;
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
    // clang-format off
    a << "-filter_complex" << EvidenceFilterGraph(s, o) << "-map" << "[v]";
    if (sound) a << "-map" << QString::number(soundInput) + ":a:0";
    if (subtitles >= 0) a << "-map" << QString::number(subtitles) + ":s:0";
    a << "-c:v" << "libx264" << "-preset" << Preset(o.quality) << "-crf" << Crf(o.quality);
    a << SoundArguments(sound, s.frontAudioCodec);
    if (subtitles >= 0) a << "-c:s" << "mov_text" << "-metadata:s:s:0" << "handler_name=Telemetry";
    a << "-t" << dur << "-movflags" << "+faststart" << o.output;
    // clang-format on
    return a;
}

double EvidenceDuration(const std::vector<TEvidencePart>& parts)
{
    double sum = 0;
    for (const TEvidencePart& p : parts) sum += p.Seconds();
    return sum;
}

QStringList EvidenceArguments(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& o)
{
    if (parts.empty()) return {};
    const TEvidenceSource& first = parts.front().source;
    if (parts.size() == 1) {
        TEvidenceOptions one = o;
        one.from = parts.front().from;
        one.to = parts.front().to;
        return EvidenceArguments(first, one);
    }
    // Each recording is an input for each channel, cut to its share with exact
    // input seeking; each channel's shares are joined in order by the concat
    // filter and then composed as one recording's channels are. Always
    // re-encoded: a copy could only cut at key frames and join streams of
    // equal parameters.
    const std::vector<TChannelName> channels = ExportedChannels(o);
    const bool front = channels.front() == TChannelName::Front;
    const bool sound = o.keepSound && std::all_of(parts.begin(), parts.end(),
                                                  [](const TEvidencePart& p) { return p.source.frontAudio; });
    QStringList a{"-hide_banner", "-nostdin", "-loglevel", "error", "-nostats", "-progress", "pipe:1", "-y"};
    QStringList chains;
    std::vector<QString> joined(channels.size());  // each channel's shares' labels
    QString sounds;
    int next = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TEvidencePart& p = parts[i];
        const QString n = QString::number(i);
        auto input = [&](const QString& file) {
            a << "-ss" << Seconds(p.from) << "-t" << Seconds(p.Seconds()) << "-i" << file;
            return QString::number(next++);
        };
        // A share whose pictures differ in size from the first's is scaled to
        // it: the concat filter joins pictures of one size.
        auto fit = [](const QSize& size, const QSize& to) {
            return size == to ? QString()
                              : ",scale=" + QString::number(to.width()) + ":" + QString::number(to.height());
        };
        // The front file first: it also holds the sound.
        const QString frontInput = front || sound ? input(p.source.frontFile) : QString();
        if (sound) {
            chains << "[" + frontInput + ":a:0]asetpts=PTS-STARTPTS[a" + n + "]";
            sounds += "[a" + n + "]";
        }
        for (size_t c = 0; c < channels.size(); ++c) {
            const TEvidenceStream stream = p.source.Stream(channels[c]);
            const QString in = channels[c] == TChannelName::Front ? frontInput : input(stream.file);
            const QString label = "[s" + QString::number(c) + "_" + n + "]";
            chains << "[" + in + ":v:" + QString::number(stream.video) + "]setpts=PTS-STARTPTS" +
                          fit(stream.size, first.Stream(channels[c]).size) + label;
            joined[c] += label;
        }
    }
    const QString count = QString::number(parts.size());
    std::vector<TPicture> pics;
    for (size_t c = 0; c < channels.size(); ++c) {
        const QString pad = "j" + QString::number(c);
        chains << joined[c] + "concat=n=" + count + ":v=1:a=0[" + pad + "]";
        pics.push_back({pad, first.Stream(channels[c]).size, channels[c] == TChannelName::Rear});
    }
    if (sound) chains << sounds + "concat=n=" + count + ":v=0:a=1[ac]";
    chains << GraphFrom(pics, o);
    int subtitles = -1;
    if (o.overlay.Any()) {
        a << "-i" << kOverlayFileName;
        subtitles = next++;
    }
    // clang-format off
    a << "-filter_complex" << chains.join(QLatin1Char(';')) << "-map" << "[v]";
    if (sound) a << "-map" << "[ac]";
    if (subtitles >= 0) a << "-map" << QString::number(subtitles) + ":s:0";
    a << "-c:v" << "libx264" << "-preset" << Preset(o.quality) << "-crf" << Crf(o.quality);
    // Joined sound is decoded sound: it is encoded, whatever it was.
    a << SoundArguments(sound, QString());
    if (subtitles >= 0) a << "-c:s" << "mov_text" << "-metadata:s:s:0" << "handler_name=Telemetry";
    a << "-t" << Seconds(EvidenceDuration(parts)) << "-movflags" << "+faststart" << o.output;
    // clang-format on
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

}  // namespace vistrak
