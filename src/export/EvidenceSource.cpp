/*
 * Opens recordings with libavformat to learn their streams, then maps a time range that runs
 * across consecutive recordings onto one part per recording. The sources that probing fills in are
 * the input of the splitting step, which relies on their durations and on their order in the list.
 * The parts it yields carry seconds local to their own recording together with that recording's
 * fixes, and the channel check and the collecting of fixes work on those parts. No state is kept
 * between calls.
 */
#include "EvidenceSource.h"

#include "AvHandles.h"
#include "FileData.h"
#include "PathBytes.h"
#include "TelemetryFormats.h"
#include "TelemetryReaders.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>

namespace vistrak {

namespace {

// The three vectors run in parallel, one entry for each video stream that is not a cover picture.
// An index is therefore the n-th video stream, not the container's stream number.
struct TStreams {
    std::vector<QSize> video;
    std::vector<double> fps;
    std::vector<double> seconds;
    bool audio = false;
    QString audioCodec;  // of the first sound stream
};

// True means at least one video entry exists, so callers may read index 0 unchecked. error may be
// null.
bool Probe(const QString& path, TStreams* out, QString* error)
{
    std::string why;
    av::FormatPtr fmt = av::OpenInput(PathToBytes(path), nullptr, nullptr, &why);
    if (!fmt) {
        if (error) *error = QString::fromStdString(why);
        return false;
    }
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
        if (error) *error = QStringLiteral("no stream information");
        return false;
    }
    // Container length in seconds, used for streams that state no length of their own; 0 when the
    // container has none either.
    const double whole = fmt->duration > 0 ? fmt->duration / double(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && !out->audio) {
            out->audio = true;
            out->audioCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
        }
        // A cover picture is also stored as a video stream; counting it would shift the index of
        // the rear channel.
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        out->video.emplace_back(par->width, par->height);
        const AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        out->fps.push_back(r.num > 0 && r.den > 0 ? av_q2d(r) : 30.0);
        // Stream lengths are in ticks of the stream's time base: 900000 ticks of 1/90000 s are 10
        // s.
        out->seconds.push_back(st->duration > 0 ? st->duration * av_q2d(st->time_base) : whole);
    }
    if (out->video.empty()) {
        if (error) *error = QStringLiteral("no video stream");
        return false;
    }
    return true;
}

}  // namespace

// Only an unreadable front file makes this fail, and *source is then left untouched.
bool ProbeEvidenceSource(const QString& frontFile, const QString& rearFile, TEvidenceSource* source, QString* error,
                         const TOtherChannelFiles& others)
{
    TStreams front;
    if (!Probe(frontFile, &front, error)) return false;
    TEvidenceSource s;
    s.frontFile = QFileInfo(frontFile).absoluteFilePath();
    s.frontVideo = 0;
    s.frontSize = front.video[0];
    s.frontFps = front.fps[0];
    s.duration = front.seconds[0];
    s.frontAudio = front.audio;
    s.frontAudioCodec = front.audioCodec;
    if (!rearFile.isEmpty()) {
        TStreams rear;
        // A named rear file that cannot be read leaves the rear channel unset; the front file's
        // second video stream is not tried instead.
        if (IsFileAt(rearFile) && Probe(rearFile, &rear, nullptr)) {
            s.rearFile = QFileInfo(rearFile).absoluteFilePath();
            s.rearVideo = 0;
            s.rearSize = rear.video[0];
            s.rearAudio = rear.audio;
        }
    } else if (front.video.size() > 1) {
        // One file holds both channels, so the rear shares the front's path and sound and differs
        // only in its video index.
        s.rearFile = s.frontFile;
        s.rearVideo = 1;
        s.rearSize = front.video[1];
        s.rearAudio = front.audio;
    }
    for (const auto& [channel, file] : others) {
        TStreams other;
        if (channel == TChannelName::Front || channel == TChannelName::Rear || file.isEmpty() || !IsFileAt(file) ||
            !Probe(file, &other, nullptr))
            continue;
        s.others.push_back({channel, QFileInfo(file).absoluteFilePath(), 0, other.video[0]});
    }
    *source = s;
    return true;
}

bool SplitEvidenceRange(const std::vector<TEvidenceSource>& recordings, double from, double to,
                        std::vector<TEvidencePart>* parts, QString* error)
{
    parts->clear();
    if (recordings.empty()) return false;
    double total = 0;
    for (const TEvidenceSource& r : recordings) total += r.duration;
    // The tolerance at the end: at 30 fps and a total of 60 s, 60.02 is accepted and cut to 60,
    // while 60.05 is refused. The floor of 1 fps keeps the division finite.
    const double frame = 1.0 / std::max(1.0, recordings.back().frontFps);
    if (to < 0) to = recordings.front().duration;
    if (to > total + frame) {
        *error = QStringLiteral("the range ends at %1 s, after the end of the last recording (%2 s)")
                     .arg(to, 0, 'f', 3)
                     .arg(total, 0, 'f', 3);
        return false;
    }
    to = std::min(to, total);
    from = std::max(0.0, from);
    if (to <= from) {
        *error = QStringLiteral("empty range");
        return false;
    }
    double start = 0;  // of recordings[i], counted from the first's start
    // With two recordings of 60 s, the range 50 to 70 gives 50 to 60 of the first and, after
    // subtracting its start of 60, 0 to 10 of the second.
    for (const TEvidenceSource& r : recordings) {
        const double end = start + r.duration;
        // A share shorter than half a frame (the range touching a recording's
        // edge) holds no picture.
        const double a = std::max(from, start), b = std::min(to, end);
        if (b - a > 0.5 / std::max(1.0, r.frontFps))
            parts->push_back({r, a - start, b - start, ReadRecordingGps(r.frontFile)});
        start = end;
        if (start >= to) break;
    }
    // Reached when each share was under half a frame, although to is greater than from.
    if (parts->empty()) {
        *error = QStringLiteral("empty range");
        return false;
    }
    return true;
}

// Stops at the first gap, going through the parts in order; the file is named only when there are
// several parts to tell apart.
QString MissingChannel(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options)
{
    for (const TEvidencePart& p : parts)
        for (const TChannelName c : ExportedChannels(options)) {
            if (p.source.Has(c)) continue;
            const QString name = ChannelWords(c);
            return parts.size() == 1
                       ? QStringLiteral("the recording has no %1 channel").arg(name)
                       : QStringLiteral("%1 has no %2 channel").arg(QFileInfo(p.source.frontFile).fileName(), name);
        }
    return {};
}

std::vector<TGPSDATA> FixesOfParts(const std::vector<TEvidencePart>& parts)
{
    std::vector<TGPSDATA> fixes;
    for (const TEvidencePart& p : parts) {
        // CopyTelemetryRange works on whole telemetry records, so the part's fixes are wrapped in
        // one. The bounds are local to the recording, as SplitEvidenceRange made them.
        TFileData all, share;
        all.arrGPSDATA = p.gps;
        CopyTelemetryRange(all, p.from, p.to, share);
        fixes.insert(fixes.end(), share.arrGPSDATA.begin(), share.arrGPSDATA.end());
    }
    return fixes;
}

void ReadRecordingTelemetry(const QString& frontFile, TFileData& rec)
{
    std::atomic<int> sensorCount{0};
    TReaderEnv env{"", nullptr, &sensorCount};
    try {
        ReadTelemetryByExtension(PathToBytes(frontFile), rec, env);
    } catch (const std::exception&) {
        // A reader can throw after it has stored some entries; clearing both lists keeps a
        // half-read recording from passing as a complete one.
        rec.arrGPSDATA.clear();
        rec.arrGSENDATA.clear();
    }
}

std::vector<TGPSDATA> ReadRecordingGps(const QString& frontFile)
{
    TFileData rec;
    ReadRecordingTelemetry(frontFile, rec);
    return rec.arrGPSDATA;
}

}  // namespace vistrak
