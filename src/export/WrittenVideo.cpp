/*
 * Measures how long a video file's pictures last, using the FFmpeg libraries. ReadWrittenVideo
 * walks the packets of one video stream and takes the span from the earliest start to the latest
 * end, while HeaderStreamSeconds just returns the duration the opened stream carries.
 */
#include "WrittenVideo.h"

#include "AvHandles.h"
#include "PathBytes.h"

#include <algorithm>
#include <limits>

namespace vistrak {

bool ReadWrittenVideo(const QString& path, TWrittenVideo* out, QString* error)
{
    std::string why;
    av::FormatPtr fmt = av::OpenInput(PathToBytes(path), nullptr, nullptr, &why);
    if (!fmt) {
        if (error) *error = QString::fromStdString(why);
        return false;
    }
    int video = -1;
    for (unsigned i = 0; i < fmt->nb_streams && video < 0; ++i) {
        const AVStream* st = fmt->streams[i];
        // Cover art also appears as a video stream, with the attached-picture mark; it is passed
        // over so that the film is measured.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = static_cast<int>(i);
    }
    if (video < 0) {
        if (error) *error = QStringLiteral("no video stream");
        return false;
    }
    const AVStream* st = fmt->streams[video];
    const double tb = av_q2d(st->time_base);
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    // 25 frames per second give 0.04 s. It stands in for packets without a duration, and is 0 when
    // no rate is known.
    const double frame = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 0.0;
    // Only the packets are read (no decoding): their times and durations.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != video) fmt->streams[i]->discard = AVDISCARD_ALL;
    av::PacketPtr pkt = av::MakePacket();
    double first = std::numeric_limits<double>::max(), last = -1;
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == video) {
            const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (t != AV_NOPTS_VALUE) {
                const double start = t * tb;
                const double length = pkt->duration > 0 ? pkt->duration * tb : frame;
                // Packets come in decoding order, so the first and last read need not be the
                // outermost. Starts of 0, 0.12, 0.04 and 0.08 s, each 0.04 s long, give 0.16 s.
                first = std::min(first, start);
                last = std::max(last, start + length);
            }
        }
        av_packet_unref(pkt.get());
    }
    // Still the initial -1 when no packet carried a time; out is then left untouched.
    if (last < 0) {
        if (error) *error = QStringLiteral("no pictures");
        return false;
    }
    out->seconds = last - first;
    out->frameSeconds = frame;
    return true;
}

double HeaderStreamSeconds(const QString& path, int stream)
{
    av::FormatPtr fmt = av::OpenInput(PathToBytes(path), nullptr, nullptr, nullptr);
    if (!fmt || stream < 0 || static_cast<unsigned>(stream) >= fmt->nb_streams) return 0;
    const AVStream* st = fmt->streams[stream];
    // An unknown duration is AV_NOPTS_VALUE, a negative number, and so gives 0, like a file that
    // does not open.
    return st->duration > 0 ? st->duration * av_q2d(st->time_base) : 0;
}

}  // namespace vistrak
