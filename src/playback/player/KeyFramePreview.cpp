/*
 * Decodes single key frames on one worker thread and hands them out as scaled pictures. Request
 * puts a job into its channel's one-place slot and wakes Run, which takes it out, opens or reuses
 * that channel's decoder, seeks, decodes, scales and emits Picture. The slots, the generation and
 * the two flags are shared under m_mutex, while the decoders belong to Run alone. Cancel raises
 * the generation, so that a job already being decoded is recognised as outdated before its picture
 * is announced.
 */
#include "KeyFramePreview.h"

#include "AvHandles.h"
#include "PathBytes.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <memory>

namespace vistrak {

namespace {
// A key frame is found within this many packets of its stream, or not at all.
constexpr int kMostPackets = 600;

struct SwsFreer {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
}  // namespace

// One open recording and its decoder, kept while requests name the same stream.
struct TKeyFramePreview::TDecoder {
    QString file;
    int videoIndex = -1;
    av::FormatPtr format;
    av::CodecPtr codec;
    int stream = -1;

    bool Open(const QString& path, int index)
    {
        // Recorded before the open is tried: after a failure, further requests for the same stream
        // find no codec and end at once in KeyFrameAt, instead of opening the file each time.
        file = path;
        videoIndex = index;
        codec.reset();
        stream = -1;
        std::string why;
        format = av::OpenInput(PathToBytes(path), nullptr, nullptr, &why);
        if (!format || avformat_find_stream_info(format.get(), nullptr) < 0) return false;
        int seen = 0;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
            // Counts video streams only. In a file with video, audio, video, index 1 gives stream
            // 2.
            if (seen++ == index) {
                stream = static_cast<int>(i);
                break;
            }
        }
        if (stream < 0) return false;
        const AVStream* s = format->streams[stream];
        codec = av::OpenDecoder(s->codecpar, s->time_base, 1, &why);
        if (!codec) return false;
        codec->skip_frame = AVDISCARD_NONKEY;  // only key frames are wanted
        return true;
    }

    // The first key frame at or before `us` (or the first after it where none lies
    // before), null when there is none.
    av::FramePtr KeyFrameAt(int64_t us)
    {
        if (!codec) return nullptr;
        const AVStream* s = format->streams[stream];
        const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        // Stream timestamps need not begin at zero, so the stream's start is added. With a time
        // base of 1/90000 and a start of 9000, 2,000,000 µs become 180,000 + 9,000 = 189,000.
        const int64_t ts = start + av_rescale_q(us, AVRational{1, AV_TIME_BASE}, s->time_base);
        if (av_seek_frame(format.get(), stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format.get(), stream, ts, 0) < 0)
            return nullptr;
        // Needed after each seek: the decoder would otherwise go on with data from the old
        // position, or stay in the drained state that an earlier end of file left it in.
        avcodec_flush_buffers(codec.get());
        av::PacketPtr packet = av::MakePacket();
        av::FramePtr frame = av::MakeFrame();
        for (int n = 0; n < kMostPackets;) {
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                avcodec_send_packet(codec.get(), nullptr);  // the end: what the decoder holds
                return avcodec_receive_frame(codec.get(), frame.get()) >= 0 ? std::move(frame) : nullptr;
            }
            if (packet->stream_index == stream) {
                // Packets of other streams do not use up the limit, however many lie in between.
                ++n;
                avcodec_send_packet(codec.get(), packet.get());
                if (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
                    av_packet_unref(packet.get());
                    return frame;
                }
            }
            av_packet_unref(packet.get());
        }
        return nullptr;
    }
};

namespace {
QImage Scaled(const AVFrame* frame, QSize size)
{
    if (frame->width <= 0 || frame->height <= 0 || size.isEmpty()) return {};
    std::unique_ptr<SwsContext, SwsFreer> sws(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), size.width(),
                       size.height(), AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws) return {};
    QImage image(size, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage may pad its rows, so the scaler gets the real row length, not the width times four.
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return {};
    return image;
}
}  // namespace

// m_thread is the last member declared, so the mutex, the slots and the flags exist before Run
// starts to use them.
TKeyFramePreview::TKeyFramePreview(QObject* parent) : QObject(parent), m_thread([this] { Run(); }) {}

TKeyFramePreview::~TKeyFramePreview()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // Waits for a decode in progress; the decoders are locals of Run and close as it returns.
    m_thread.join();
}

void TKeyFramePreview::Request(int channel, const QString& file, int videoIndex, int64_t us, QSize size)
{
    if (channel < 0 || channel >= kChannels) return;
    {
        std::lock_guard lock(m_mutex);
        // Overwrites a job still waiting in the slot, so a fast drag does not build up a backlog.
        m_pending[channel] = TRequest{file, videoIndex, us, size, m_generation};
    }
    m_wake.notify_all();
}

void TKeyFramePreview::Cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // Emptying the slots does not reach a job that Run has already taken out; the changed
        // generation does.
        ++m_generation;
        for (auto& p : m_pending) p.reset();
        m_closeFiles = true;
    }
    m_wake.notify_all();
}

void TKeyFramePreview::Run()
{
    TDecoder decoders[kChannels];
    int turn = 0;  // the channels take turns, so that both keep up
    for (;;) {
        TRequest request;
        int channel = -1;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_closeFiles || m_pending[0] || m_pending[1]; });
            if (m_quit) return;
            if (m_closeFiles) {
                // No file stays open between drags (a card must unmount freely).
                m_closeFiles = false;
                for (TDecoder& d : decoders) d = TDecoder();
                continue;
            }
            // The other channel is served only when the one whose turn it is has nothing waiting.
            // After channel 0 the turn is 1, so with both slots filled they alternate. This and
            // the wait above rely on there being exactly two channels.
            channel = m_pending[turn] ? turn : 1 - turn;
            request = *m_pending[channel];
            m_pending[channel].reset();
            turn = 1 - channel;
        }
        TDecoder& d = decoders[channel];
        if ((d.file != request.file || d.videoIndex != request.videoIndex) && !d.Open(request.file, request.videoIndex))
            continue;
        const av::FramePtr frame = d.KeyFrameAt(request.us);
        if (!frame) continue;
        const QImage image = Scaled(frame.get(), request.size);
        if (image.isNull()) continue;
        {
            std::lock_guard lock(m_mutex);
            if (request.generation != m_generation) continue;  // cancelled meanwhile
        }
        emit Picture(channel, request.us, image);
    }
}

}  // namespace vistrak
