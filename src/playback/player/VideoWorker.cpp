// The video thread: decode, accurate seek, filters, picture queue.
#include "VideoWorker.h"

#include "FFPlayer.h"
#include "PlaybackSession.h"

#include <QImage>

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace vistrak::player {

namespace {

constexpr AVRational kMicro{1, 1000000};
// A picture due more than this after the end of the one before it has a damaged
// timestamp: a camera writes its pictures at a steady rate.
constexpr int64_t kLeapUs = 2000000;

void FreeFrame(void* p)
{
    AVFrame* f = static_cast<AVFrame*>(p);
    av_frame_free(&f);
}

// A picture sharing the frame's buffer; the frame is freed with the last copy.
QImage WrapFrame(AVFrame* filtered)
{
    AVFrame* keep = av_frame_alloc();
    if (!keep) return {};
    av_frame_move_ref(keep, filtered);
    return {keep->data[0], keep->width, keep->height, keep->linesize[0], QImage::Format_RGB32, &FreeFrame, keep};
}

// Decoder threads. One thread decodes up to full HD in real time with the least CPU
// (frame threads cost copies and hand-overs, and two players already share the
// cores). Larger pictures (2560x1440, 4K) get a frame thread per core, two at least
// and four at most: a 4K HEVC frame takes about a whole core's 30 ms, so one thread
// has no room for a heavy frame, and the frames between a seek's key frame and its
// target decode on every core. Not more than the cores (FFmpeg's own choice is one
// more): each thread holds a 4K picture and adds a frame of delay after a seek.
// Frame threads rather than slice threads: slice threads help only streams written
// with several slices, tiles or wavefronts, which camera encoders need not write.
int DecoderThreads(const AVCodecParameters* par)
{
    if (static_cast<int64_t>(par->width) * par->height <= int64_t{1920} * 1088) return 1;
    return std::clamp(av_cpu_count(), 2, 4);
}

// A decoder this far behind the clock (the machine cannot decode the stream at this
// speed) skips to the next key frame: dropping decoded frames saves only their scale,
// and the picture would fall ever further behind the sound and the other channel.
constexpr int64_t kCatchUpUs = 500000;
constexpr int64_t kCatchUpKeyIntervalUs = 2000000;

// Pictures queued after an open or a seek before the clocks may start: the first
// and two to follow it, so the first frame times of a large picture (its decoder
// threads filling up, the other channel decoding its own first pictures) are
// behind the clock's start rather than late after it.
constexpr int kPicturesBeforeStart = 3;

// Pictures shown per second of wall time at most. Faster than the screen refreshes
// a picture is never seen; at 2x a 60 fps recording would ask for 120.
constexpr int64_t kMaxPicturesPerSecond = 60;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Thinning to the highest picture rate keeps the pictures whose time (the length
// of a picture around its start) holds a point of a grid with the rate's step:
// evenly, every other picture of 60 fps at 2x, two of three at 1.5x. A grid, not
// the distance to the last picture kept, so that a packet can be judged before it
// is decoded. A quarter of a frame of slack keeps a rate that fits (30 fps at 2x)
// whole.
bool OffTheGrid(int64_t pts, int64_t duration, double speed)
{
    const auto step = static_cast<int64_t>(speed * 1000000.0 / kMaxPicturesPerSecond);
    if (duration <= 0 || step <= 0 || duration + duration / 4 >= step) return false;
    const int64_t from = pts - duration / 2;
    const int64_t to = from + duration;  // [from, to)
    return FloorDiv(to - 1, step) == FloorDiv(from - 1, step);
}

}  // namespace

TVideoWorker::TVideoWorker(TPlaybackSession& session)
    : m_s(session), m_frame(av::MakeFrame()), m_filtered(av::MakeFrame())
{
}

bool TVideoWorker::OpenDecoder(int stream)
{
    m_dec.reset();
    m_graph.Reset();
    m_stream = stream;
    const TStreamInfo* info = m_s.Stream(stream);
    if (!info) return false;
    std::string error;
    m_dec = av::OpenDecoder(info->par.get(), info->timeBase, DecoderThreads(info->par.get()), &error);
    m_timeBase = info->timeBase;
    m_frameRate = info->frameRate;
    m_nextTs = AV_NOPTS_VALUE;
    m_lastKeyUs = AV_NOPTS_VALUE;
    m_keyInterval = 0;
    m_skipToKey = false;
    return m_dec != nullptr;
}

void TVideoWorker::Run()
{
    TPacketQueue& packets = m_s.VideoPackets();
    while (!m_s.Aborted()) {
        TPacketItem item;
        if (!packets.Get(item, true)) break;
        if (item.serial != m_s.Serial()) continue;  // made stale by a seek
        if (item.serial != m_serial) {
            if (m_dec) FlushDecoder();
            m_serial = item.serial;
            const TSeekTarget seek = m_s.SeekInfo();
            m_accurate = seek.iSerial == m_serial && seek.bAccurate;
            m_seekTarget = seek.iTarget;
            m_queuedCount = 0;
            m_lastQueuedPts = AV_NOPTS_VALUE;
            m_skipToKey = false;
            m_lastKeyUs = AV_NOPTS_VALUE;
            m_lateInRow = 0;
            m_lastSkipped.reset();
            m_nextTs = AV_NOPTS_VALUE;
            m_tsShift = 0;
            m_reducedSinceKey = false;
        }
        if (item.stream != m_stream) OpenDecoder(item.stream);
        if (!m_dec) {
            // Nothing of this stream can be shown, but its end still counts.
            if (!item.pkt) EndOfStream();
            continue;
        }
        if (item.pkt && (item.pkt->flags & AV_PKT_FLAG_KEY) && item.pkt->pts != AV_NOPTS_VALUE) {
            // How far apart the key frames are.
            const int64_t keyUs = av_rescale_q(item.pkt->pts, m_timeBase, kMicro);
            if (m_lastKeyUs != AV_NOPTS_VALUE && keyUs > m_lastKeyUs) m_keyInterval = keyUs - m_lastKeyUs;
            m_lastKeyUs = keyUs;
        }
        if (m_skipToKey && item.pkt) {
            if (!(item.pkt->flags & AV_PKT_FLAG_KEY)) {
                m_s.CountDropped();
                continue;
            }
            // Frames still inside the decoder are older than this key frame.
            m_skipToKey = false;
            FlushDecoder();
            m_nextTs = AV_NOPTS_VALUE;  // the gap is ours, not a damaged timestamp
        }
        if (!item.pkt) {
            m_skipToKey = false;
            Decode(nullptr);
            if (m_queuedCount == 0 && m_lastSkipped) {
                // The target lies past the last frame: show the last one.
                m_accurate = false;
                m_frameReduced = m_skippedReduced;
                av::FramePtr last = std::move(m_lastSkipped);
                FilterAndQueue(last.get(), m_skippedPts, m_skippedDuration);
            }
            EndOfStream();
            FlushDecoder();
            continue;
        }
        Decode(item.pkt.get());
    }
}

void TVideoWorker::EndOfStream()
{
    m_s.Frames().MarkEnd(m_serial);
    m_s.PictureReady(m_serial);  // no picture is coming for this serial: nobody waits
}

void TVideoWorker::FlushDecoder()
{
    avcodec_flush_buffers(m_dec.get());
    m_sent.clear();  // none of the packets sent comes out any more
}

int64_t TVideoWorker::FrameUs() const
{
    return m_frameRate.num > 0 ? av_rescale_q(1, AVRational{m_frameRate.den, m_frameRate.num}, kMicro) : 0;
}

bool TVideoWorker::ReducedDecoding() const
{
    // The loop filters (deblocking, and SAO in HEVC) smooth the edges between blocks.
    // Where the view shows the picture at half its size or less, the scale averages
    // those edges away: playing, such a picture may be decoded without them. A
    // paused picture, a frame step, a zoom (its crop makes the scaled picture larger
    // on the view), the full view and a view larger than half the picture take the
    // full decode.
    if (!m_s.Shared().bReducedDecoding.load() || m_s.Paused() || m_s.FullDetail()) return false;
    auto [inW, inH] = m_graph.ScaleInputSize();
    if (inW <= 0 || inH <= 0) {  // before the first picture
        inW = m_dec->width;
        inH = m_dec->height;
    }
    const int outW = m_s.ViewWidth();
    const int outH = m_s.ViewHeight();
    return outW > 0 && outH > 0 && outW * 2 <= inW && outH * 2 <= inH;
}

void TVideoWorker::PrepareDecoder(const AVPacket* pkt)
{
    // Frame threads take these settings with each packet.
    const bool reduced = ReducedDecoding();
    m_dec->skip_loop_filter = reduced ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    // A reference-free frame that will not be shown is not decoded at all: before
    // the target of an accurate seek (two frames clear of it, so the last picture
    // stays for a seek past the end), or off the thinning grid.
    bool unseen = false;
    if (pkt->pts != AV_NOPTS_VALUE) {
        const int64_t pts = av_rescale_q(pkt->pts + m_tsShift, m_timeBase, kMicro) - m_s.StartUs();
        const int64_t frame = FrameUs();
        unseen = (m_accurate && m_queuedCount == 0 && pts + 2 * frame <= m_seekTarget) ||
                 (m_queuedCount > 0 && !m_s.Paused() && OffTheGrid(pts, frame, m_s.Shared().dSpeed.load()));
    }
    m_dec->skip_frame = unseen ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (pkt->flags & AV_PKT_FLAG_KEY) m_reducedSinceKey = false;
    if (reduced) m_reducedSinceKey = true;
    m_sent.push_back(TSent{pkt->pts, m_reducedSinceKey});
    if (m_sent.size() > 64) m_sent.pop_front();  // skipped frames never come out
}

bool TVideoWorker::TakeReduced(int64_t pktPts)
{
    if (pktPts != AV_NOPTS_VALUE)
        for (auto it = m_sent.begin(); it != m_sent.end(); ++it)
            if (it->pts == pktPts) {
                const bool reduced = it->reduced;
                m_sent.erase(it);
                return reduced;
            }
    return m_reducedSinceKey;
}

void TVideoWorker::Decode(const AVPacket* pkt)
{
    if (pkt) PrepareDecoder(pkt);
    // A packet the decoder refuses (damaged data) is dropped; decoding goes on with
    // the next one.
    int err = avcodec_send_packet(m_dec.get(), pkt);
    for (;;) {
        bool received = false;
        while (!m_s.Aborted()) {
            const int r = avcodec_receive_frame(m_dec.get(), m_frame.get());
            if (r < 0) break;
            received = true;
            HandleFrame(m_frame.get());
            av_frame_unref(m_frame.get());
        }
        // EAGAIN: the decoder wants its output read first. If it gave none, it will
        // not take this packet either; asking again would spin.
        if (err != AVERROR(EAGAIN) || !received || m_s.Aborted()) break;
        err = avcodec_send_packet(m_dec.get(), pkt);
    }
}

void TVideoWorker::HandleFrame(AVFrame* frame)
{
    m_frameReduced = TakeReduced(frame->pts);
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) {
        ts = m_nextTs != AV_NOPTS_VALUE ? m_nextTs : 0;
    } else {
        ts += m_tsShift;
        if (m_nextTs != AV_NOPTS_VALUE && av_rescale_q(ts - m_nextTs, m_timeBase, kMicro) > kLeapUs) {
            // The timestamps leap ahead (a damaged sample table): the pictures go on
            // where the last one ended, and so do those after it.
            m_tsShift -= ts - m_nextTs;
            ts = m_nextTs;
        }
    }
    // A picture lasts its packet's duration, or one frame at the stream's rate when
    // the packet has none or a leap's worth (the damaged timestamp after it).
    int64_t durTicks = frame->pkt_duration;
    const int64_t frameTicks = m_frameRate.num > 0
                                   ? av_rescale_q(1, AVRational{m_frameRate.den, m_frameRate.num}, m_timeBase)
                                   : 0;
    if (durTicks <= 0 || (frameTicks > 0 && av_rescale_q(durTicks, m_timeBase, kMicro) > kLeapUs))
        durTicks = frameTicks;
    if (durTicks <= 0) durTicks = 1;
    m_nextTs = ts + durTicks;
    frame->pts = ts;
    const int64_t pts = av_rescale_q(ts, m_timeBase, kMicro) - m_s.StartUs();
    const int64_t end = av_rescale_q(ts + durTicks, m_timeBase, kMicro) - m_s.StartUs();
    if (m_accurate && m_queuedCount == 0 && end <= m_seekTarget) {
        // Before the target of an accurate seek: decoded, not shown.
        if (!m_lastSkipped) m_lastSkipped = av::MakeFrame();
        av_frame_unref(m_lastSkipped.get());
        av_frame_ref(m_lastSkipped.get(), frame);
        m_skippedPts = pts;
        m_skippedDuration = end - pts;
        m_skippedReduced = m_frameReduced;
        return;
    }
    m_lastSkipped.reset();
    if (Thinned(pts, end - pts)) {
        // Faster than the screen shows pictures: every n-th frame goes on, evenly, and
        // the others are not scaled.
        m_s.CountDropped();
        return;
    }
    if (FarBehind(end)) {
        m_skipToKey = true;
        m_s.CountDropped();
        return;
    }
    if (IsLate(end)) {
        if (m_serial != m_s.Serial()) return;  // of before a seek: not shown
        if (CanHoldBack()) {
            // The decoder is slower than the rate (or the machine stalled): every
            // channel's clock goes back to this picture, so they all show one moment
            // and the next picture is due one frame on, whatever this machine's pace.
            // Leaving late pictures unscaled would save only the scale, as every
            // picture up to the next key frame has to be decoded all the same.
            m_s.FallingBehind(m_s.MasterClock(NowUs()) - pts);
        } else {
            // Already behind the clock: not worth filtering. A few in a row at most,
            // so a slow machine still shows some pictures.
            ++m_lateInRow;
            m_s.CountDropped();
            return;
        }
    }
    m_lateInRow = 0;
    FilterAndQueue(frame, pts, end - pts);
}

bool TVideoWorker::CanHoldBack() const
{
    // Only for a picture of the latest seek: one of before it is dropped anyway, and
    // its time says nothing of the clocks that run since.
    return m_s.Shared().iSyncType.load() == stExternal && !m_s.Paused() && m_serial == m_s.Serial();
}

bool TVideoWorker::FarBehind(int64_t frameEnd) const
{
    if (CanHoldBack()) return false;  // the clocks wait instead
    // Only where key frames come often (cameras write one a second or two): waiting
    // for a far one would leave the picture standing longer than it is behind.
    if (m_queuedCount == 0 || m_s.Paused() || m_keyInterval <= 0 || m_keyInterval > kCatchUpKeyIntervalUs) return false;
    if (m_s.Shared().iSyncType.load() == stVideo) return false;
    return frameEnd < m_s.MasterClock(NowUs()) - kCatchUpUs;
}

bool TVideoWorker::Thinned(int64_t pts, int64_t duration) const
{
    // Paused, a picture is asked for on its own (a refresh or a step), never thinned;
    // nor one whose time runs backwards from the last.
    if (m_queuedCount == 0 || m_lastQueuedPts == AV_NOPTS_VALUE || m_s.Paused() || pts < m_lastQueuedPts) return false;
    return OffTheGrid(pts, duration, m_s.Shared().dSpeed.load());
}

bool TVideoWorker::IsLate(int64_t frameEnd) const
{
    if (m_queuedCount == 0 || m_lateInRow >= 5 || m_s.Paused()) return false;
    if (m_s.Shared().iSyncType.load() == stVideo) return false;  // the picture is the clock
    return frameEnd < m_s.MasterClock(NowUs());
}

void TVideoWorker::UpdateGraph(const AVFrame* frame)
{
    TPlayerShared& shared = m_s.Shared();
    const uint64_t seq = shared.iFilterSeq.load();
    if (seq != m_filterSeq) {
        m_settings.strFilters = shared.FilterText();
        m_filterSeq = seq;
    }
    m_settings.bVerticalFlip = shared.bVerticalFlip.load();
    m_settings.iOutWidth = m_s.ViewWidth();
    m_settings.iOutHeight = m_s.ViewHeight();

    TVideoGraphInput in;
    in.iWidth = frame->width;
    in.iHeight = frame->height;
    in.iFormat = frame->format;
    in.sar = frame->sample_aspect_ratio;
    in.timeBase = m_timeBase;
    in.frameRate = m_frameRate;
    m_graph.Configure(in, m_settings);
    const bool rebuilt = m_graph.Builds() != m_graphBuilds;
    m_graphBuilds = m_graph.Builds();
    if (rebuilt) {
        shared.SetFilterError(m_graph.UserTextError());
        m_commandSeq = 0;  // a new graph takes every remembered command again
    }
    for (const TFilterCommand& c : shared.CommandsAfter(m_commandSeq)) {
        m_graph.SendCommand(c.strTarget, c.strCmd, c.strArg, c.iFlags);
        if (c.iSeq > m_commandSeq) m_commandSeq = c.iSeq;
    }
}

void TVideoWorker::FilterAndQueue(AVFrame* frame, int64_t pts, int64_t duration)
{
    UpdateGraph(frame);
    if (!m_graph.IsBuilt()) return;
    if (m_graph.Push(frame) < 0) return;
    while (m_graph.Pull(m_filtered.get()) >= 0) {
        int64_t outPts = pts;
        if (m_filtered->pts != AV_NOPTS_VALUE)
            outPts = av_rescale_q(m_filtered->pts, m_graph.OutputTimeBase(), kMicro) - m_s.StartUs();
        TVideoFrame out;
        out.image = WrapFrame(m_filtered.get());
        out.pts = outPts;
        out.duration = duration;
        out.serial = m_serial;
        out.reduced = m_frameReduced;
        av_frame_unref(m_filtered.get());
        if (out.image.isNull()) continue;
        const int64_t queuedPts = out.pts;
        if (m_s.Frames().Push(std::move(out), m_s.SerialRef())) {
            if (++m_queuedCount == kPicturesBeforeStart) m_s.PictureReady(m_serial);
            m_lastQueuedPts = queuedPts;
        }
    }
}

}  // namespace vistrak::player
