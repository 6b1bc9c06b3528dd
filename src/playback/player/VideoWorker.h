#pragma once
// The video thread of a session: decodes the chosen video stream, skips to the
// target of an accurate seek, runs the filter graph and queues the pictures.
#include "AvHandles.h"
#include "VideoFilterGraph.h"

#include <cstdint>
#include <deque>

namespace vistrak::player {

class TPlaybackSession;

class TVideoWorker {
public:
    explicit TVideoWorker(TPlaybackSession& session);
    void Run();  // until the session is stopped

private:
    void Decode(const AVPacket* pkt);  // null: drain at the end of the stream
    void PrepareDecoder(const AVPacket* pkt);
    void FlushDecoder();
    bool ReducedDecoding() const;
    bool TakeReduced(int64_t pktPts);
    int64_t FrameUs() const;
    void EndOfStream();
    void HandleFrame(AVFrame* frame);
    void FilterAndQueue(AVFrame* frame, int64_t pts, int64_t duration);
    void UpdateGraph(const AVFrame* frame);
    bool OpenDecoder(int stream);
    bool CanHoldBack() const;
    bool IsLate(int64_t frameEnd) const;
    bool Thinned(int64_t pts, int64_t duration) const;
    bool FarBehind(int64_t frameEnd) const;

    TPlaybackSession& m_s;
    av::CodecPtr m_dec;
    int m_stream = -1;
    int m_serial = -1;
    AVRational m_timeBase{1, 1};
    AVRational m_frameRate{0, 1};
    av::FramePtr m_frame;
    av::FramePtr m_filtered;
    av::FramePtr m_lastSkipped;  // of an accurate seek whose target lies past the last frame
    int64_t m_skippedPts = 0;
    int64_t m_skippedDuration = 0;
    bool m_skippedReduced = false;
    int m_queuedCount = 0;                     // pictures queued for this serial
    int64_t m_lastQueuedPts = AV_NOPTS_VALUE;  // µs, of the last picture queued for this serial
    int64_t m_nextTs = AV_NOPTS_VALUE;         // where the next picture should start
    int64_t m_tsShift = 0;                     // added to the timestamps after a leap
    int64_t m_seekTarget = 0;
    bool m_accurate = false;
    int m_lateInRow = 0;
    bool m_skipToKey = false;              // far behind the clock: packets are dropped up to the next key frame
    int64_t m_lastKeyUs = AV_NOPTS_VALUE;  // pts of the last key packet of this serial
    int64_t m_keyInterval = 0;             // µs between the last two key packets; 0 unknown
    // Packets sent since the last key packet include one decoded without the loop
    // filters: the pictures from here to the next key frame are not a full decode.
    bool m_reducedSinceKey = false;
    struct TSent {
        int64_t pts;  // the packet's, in the stream's time base
        bool reduced;
    };
    std::deque<TSent> m_sent;     // packets in the decoder, to tell its pictures' kind
    bool m_frameReduced = false;  // of the picture being handled

    TVideoFilterGraph m_graph;
    uint64_t m_filterSeq = UINT64_MAX;  // filter settings last read
    uint64_t m_commandSeq = 0;          // commands sent to the current graph
    int m_graphBuilds = 0;
    TVideoGraphSettings m_settings;
};

}  // namespace vistrak::player
