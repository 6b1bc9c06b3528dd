#pragma once
// One open file of a TFFPlayer: the demux thread, the video thread, the sound
// output, their queues and clocks. Made by TryOpen and ended by Stop; a new file
// gets a new session, so nothing of an old file can reach the new one.
//
// Seek generations: every seek or stream switch takes a new serial. Packets and
// frames carry the serial they were made in; whoever finds an item of an older
// serial drops it.
#include "AvHandles.h"
#include "FrameQueue.h"
#include "MediaClock.h"
#include "PacketQueue.h"
#include "PlayerShared.h"
#include "StartGate.h"

#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrak {
class TFFPlayer;
}

namespace vistrak::player {

class TAudioOutput;

struct TSessionConfig {
    uint64_t iId = 0;  // tells the reports of this session from those of others
    std::string strFile;
    bool bPaused = false;
    std::string strAudioDevice;
    int iViewWidth = 0;
    int iViewHeight = 0;
    std::shared_ptr<TStartGate> gate;  // players that start together; none: on its own
};

struct TStreamInfo {
    int iIndex = -1;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    av::CodecParametersPtr par;
    AVRational timeBase{1, 1};
    AVRational frameRate{0, 1};
    bool bAttachedPicture = false;
};

// Where the frames of one serial should start.
struct TSeekTarget {
    int iSerial = -1;
    int64_t iTarget = 0;  // µs
    bool bAccurate = false;
};

// Window-thread state of the presenter for this session.
struct TPresenterState {
    int iShownSerial = -1;  // serial of the picture on the view
    int64_t iShownPts = 0;
    int64_t iShownEnd = 0;  // pts + duration of the picture on the view
    int64_t iLastReport = INT64_MIN;
    bool bEnded = false;         // at the end (PlayState psEnd) until a seek
    bool bEndSignalled = false;  // OnEnd was emitted for this file: at most once
    int64_t iOpenTime = 0;       // NowUs() at TryOpen
    int64_t iProgressTime = 0;   // NowUs() when the picture last kept pace (see TFFPlayer::Stalled)
    bool bOpenReported = false;  // OnFileOpen or OnNextFile was emitted for this file
    bool bPromoted = false;      // a preloaded file that took over at the end of the one before
    bool bShownReduced = false;  // the picture on the view was decoded without the loop filters
    int iRefreshSerial = -1;     // a paused picture decoded again (it shows also at the end)
};

class TPlaybackSession : public TStartGate::TMember {
public:
    TPlaybackSession(std::shared_ptr<TPlayerShared> shared, TSessionConfig config, TFFPlayer* owner);
    ~TPlaybackSession();
    TPlaybackSession(const TPlaybackSession&) = delete;
    TPlaybackSession& operator=(const TPlaybackSession&) = delete;

    void Start();
    void RequestStop();  // threads end soon; no more reports
    void Join();         // waits for the threads and closes the sound device
    bool ThreadsDone() const { return m_demuxDone.load() && (!m_videoStarted.load() || m_videoDone.load()); }

    // Window thread.
    void SetPaused(bool paused);
    bool Paused() const { return m_paused.load(); }
    int RequestSeek(int64_t pts, bool accurate);
    bool WaitSeek(int serial, int timeoutMs) const { return m_frames.WaitForSerial(serial, timeoutMs); }
    void SelectStream(AVMediaType type, int index);
    void SetSpeed(double speed);
    void SyncTypeChanged();
    // The view's size in device pixels, and whether it shows the picture for a
    // close look (full view), which always takes a full decode.
    void SetViewSize(int w, int h, bool fullDetail);
    void StartClocks();  // at the open report (unless a seek has set them already)
    // A preloaded session takes over: it plays from `pts` at once (no hold), as the
    // picture before it is over now.
    void StartNow(int64_t pts);
    int64_t MasterClock(int64_t now) const;
    // The picture presented: sets the clocks that follow the shown frame.
    void FrameShown(const TVideoFrame& frame, int64_t now, bool first);
    bool Opened() const { return m_opened.load(); }
    bool Failed() const { return m_failed.load(); }
    TPresenterState& Presenter() { return m_presenter; }
    const TPresenterState& Presenter() const { return m_presenter; }
    TFrameQueue& Frames() { return m_frames; }

    // Any thread.
    int Serial() const { return m_serial.load(); }
    const std::atomic<int>& SerialRef() const { return m_serial; }
    bool Aborted() const { return m_abort.load(); }
    int64_t Duration() const { return m_duration.load(); }
    int VideoIndex() const { return m_videoIndex.load(); }
    int AudioIndex() const { return m_audioIndex.load(); }
    int VideoCount() const { return m_videoCount.load(); }
    int AudioCount() const { return m_audioCount.load(); }
    int FrameWidth() const { return m_frameWidth.load(); }
    int FrameHeight() const { return m_frameHeight.load(); }
    std::string Error() const;
    TSeekTarget SeekInfo() const;
    uint64_t Id() const { return m_config.iId; }
    int64_t StartUs() const { return m_startUs; }
    const TStreamInfo* Stream(int index) const;
    TPlayerShared& Shared() { return *m_shared; }
    TFFPlayer* Owner() const { return m_owner; }
    TMediaClock& AudioClock() { return m_audioClock; }
    bool AudioIsMaster() const;
    bool ClockHeld(int64_t now) const;  // waiting to start after an open or a seek
    TPacketQueue& VideoPackets() { return m_videoPackets; }
    TPacketQueue& AudioPackets() { return m_audioPackets; }
    int ViewWidth() const { return m_viewWidth.load(); }
    int ViewHeight() const { return m_viewHeight.load(); }
    bool FullDetail() const { return m_fullDetail.load(); }
    // The first pictures of `serial` are queued, or no more are coming.
    void PictureReady(int serial);
    // The video thread's picture is `byUs` behind the clock: the clocks of every
    // player that starts with this one go back by as much.
    void FallingBehind(int64_t byUs) { m_gate->HoldBack(this, byUs, NowUs()); }
    int64_t DroppedFrames() const { return m_dropped.load(); }
    void CountDropped() { m_dropped.fetch_add(1); }
    int64_t HeldBackUs() const { return m_heldBack.load(); }

private:
    // After an open or a seek: the clocks that are not running hold at `pts` until
    // the gate starts them.
    void HoldClocks(int64_t pts, int serial, bool ext, bool video);
    void StartClocksAt(int serial, int64_t at) override;
    void HoldClocksBack(int64_t byUs, int64_t now) override;
    void DemuxMain();
    bool OpenFile();
    void ReadLoop();
    void Fail(const std::string& reason);
    void PostOpened();
    bool ChooseStreams();
    void ApplyDiscard();
    void HandleSwitch(AVMediaType type, int index);
    void WakeReader();  // from a consumer's thread
    static int Interrupt(void* opaque);

    std::shared_ptr<TPlayerShared> m_shared;
    TSessionConfig m_config;
    TFFPlayer* m_owner;
    std::shared_ptr<TStartGate> m_gate;

    av::FormatPtr m_ic;                  // demux thread only (after open)
    std::vector<TStreamInfo> m_streams;  // fixed once opened
    int64_t m_startUs = 0;

    TPacketQueue m_videoPackets;
    TPacketQueue m_audioPackets;
    TFrameQueue m_frames;
    std::unique_ptr<TAudioOutput> m_audio;

    TMediaClock m_extClock;
    TMediaClock m_videoClock;
    TMediaClock m_audioClock;

    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_serial{0};
    std::atomic<int64_t> m_duration{0};
    std::atomic<int> m_videoIndex{-1};
    std::atomic<int> m_audioIndex{-1};
    std::atomic<int> m_videoCount{0};
    std::atomic<int> m_audioCount{0};
    std::atomic<int> m_frameWidth{0};
    std::atomic<int> m_frameHeight{0};
    std::atomic<int> m_viewWidth{0};
    std::atomic<int> m_viewHeight{0};
    std::atomic<bool> m_fullDetail{false};
    std::atomic<int64_t> m_dropped{0};
    std::atomic<int64_t> m_heldBack{0};
    std::atomic<int64_t> m_shownPts{0};

    // Requests from the window thread to the demux thread.
    mutable std::mutex m_reqLock;
    std::condition_variable m_reqCond;
    int m_wantVideo = -1;
    int m_wantAudio = -1;
    bool m_seekPending = false;
    bool m_readMore = false;   // a decoder drained a full packet queue
    TSeekTarget m_seekTarget;  // the latest seek, also read by the decoders
    struct TSwitch {
        AVMediaType type;
        int index;
    };
    std::vector<TSwitch> m_switches;
    std::string m_error;

    TPresenterState m_presenter;

    std::thread m_demuxThread;
    std::thread m_videoThread;
    std::atomic<bool> m_demuxDone{false};
    std::atomic<bool> m_videoStarted{false};
    std::atomic<bool> m_videoDone{false};
    bool m_joined = false;
};

}  // namespace vistrak::player
