#pragma once
// TFFPlayer: plays one media file into a video view, on the FFmpeg libraries
// (decoding, filters, scaling, resampling) and SDL2 (sound output).
//
// Threads: every method is called on the thread that owns the player (the window
// thread). Each open file gets a demux thread, a video decode-and-filter thread and
// an SDL audio callback; frames are presented on the owner thread against the
// player's clock. OnFileOpen and OnPosition are emitted on the owner thread, from
// the event loop (never from inside a call to the player), so their handlers may
// call any method, including Stop(true) and TryOpen. OnAudioHook is emitted on the
// audio thread: connect it with a context object and Qt::DirectConnection, e.g.
//   connect(&player, &TFFPlayer::OnAudioHook, &player, handler, Qt::DirectConnection);
// the sample block is valid only during the call, and the handler must not block.
//
// Times are signed 64-bit microseconds from the start of the file.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class QTimer;
class QWidget;

namespace vistrak {

class TFFVideoView;

namespace player {
class TPlaybackSession;
class TAudioOutput;
struct TPlayerShared;
class TStartGate;
}  // namespace player

// Which clock paces the picture. Without sound, stAudio paces by the external clock.
enum TSyncType { stAudio = 0, stVideo = 1, stExternal = 2 };

// psResume and psStep are never reported; they keep the values of the series.
enum TPlayState { psPlay = 0, psPause = 1, psResume = 2, psStep = 3, psStop = 4, psEnd = 5 };

// Seek flags. 0: accurate seek (the key frame before the target is decoded up to the
// target, and the frame at the target is shown). sfKeyFrame: show the key frame at
// or before the target, without decoding forward.
enum TSeekFlag { sfAccurate = 0, sfKeyFrame = 1 };

// Counters of the current (or last) file, for diagnostics and benchmarks.
struct TPlayerStats {
    int64_t iFramesShown = 0;    // frames handed to the view
    int64_t iFramesDropped = 0;  // decoded frames skipped because they were late
    int64_t iFirstFrameUs = -1;  // time from TryOpen to the first frame shown; -1 before
    int64_t iSeekFrameUs = -1;   // time from the latest Seek to its first frame shown; -1 before
    int64_t iHeldBackUs = 0;     // how far the clocks waited for a channel that fell behind
};

class TFFPlayer : public QObject {
    Q_OBJECT
public:
    explicit TFFPlayer(QObject* parent = nullptr);
    ~TFFPlayer() override;  // stops and waits
    TFFPlayer(const TFFPlayer&) = delete;
    TFFPlayer& operator=(const TFFPlayer&) = delete;

    // Prepares SDL's audio subsystem (once per process); false on failure.
    bool InitSDL();

    // Sound output. Device names as SDL reports them; an empty name is the default
    // device. A device change takes effect from the next open.
    QStringList AudioDevices();
    QString AudioDevice() const;
    void SetAudioDevice(const QString& name);
    int AudioVolume() const;  // 0..128, 128 is full; applies at once and to later opens
    void SetAudioVolume(int volume);
    bool Mute() const;  // silences the output without changing the volume
    void SetMute(bool mute);
    bool AudioHook() const;  // on: OnAudioHook receives each block sent to the output
    void SetAudioHook(bool on);
    bool DisableAudio() const;  // on: no sound; a file opened from now on opens no device
    void SetDisableAudio(bool disable);

    // Starts opening and playing the file and returns at once; false only when the
    // request itself is unusable (no file name). `screen` is a TFFVideoView or a
    // panel widget (the panel's view is made on first use and fills the panel).
    // Success is reported by OnFileOpen, failure by OnOpenFailed and LastError().
    bool TryOpen(const QString& fileName, QWidget* screen, bool paused);
    // Stops playback and closes the file; with waitForStop it returns when every
    // thread of the file has ended. No reports of the closed file follow.
    void Stop(bool waitForStop);
    void Pause();        // no effect when paused or closed
    void Resume();       // no effect when playing or closed
    void TogglePause();  // no effect when closed
    // Moves to `pts` and goes on in the current state (a paused player shows the
    // target frame). With waitForSeekEnd, returns when the target frame is decoded
    // (at most about two seconds). Accepted while the file is still opening (it then
    // starts at `pts`); false when nothing is open.
    bool Seek(int64_t pts, int seekFlags = sfAccurate, bool waitForSeekEnd = false);
    // Pauses and moves exactly one picture forward (direction > 0) or back
    // (direction < 0) from the picture on the view; a step back decodes from the
    // key frame before it, so it shows the previous picture, not a key frame.
    // Steps asked for before the last one's picture has come go on from that
    // picture. Returns the time sought (the middle of the wanted picture), or -1
    // when no picture is shown yet.
    int64_t StepFrame(int direction);
    TPlayState PlayState() const;
    // Files stopped or replaced are still being closed (their sound device too);
    // OnClosed follows when the last is closed.
    bool Closing() const { return !m_retired.empty() || !m_closers.empty(); }
    int64_t CurrentTime() const;  // the player's clock, 0 when nothing is open
    int64_t Duration() const;     // of the open file, 0 when unknown or closed
    QString FileName() const;     // of the open (or opening) file
    QString LastError() const;    // reason of the last failed open, empty otherwise

    TSyncType SyncType() const;
    void SetSyncType(TSyncType type);  // applies at once and to later opens
    // From the next open on, after an open or a seek this player and `other` start
    // their clocks together, once each has its first pictures decoded (each player starts on
    // its own otherwise, also once its first pictures are there).
    void StartTogetherWith(TFFPlayer& other);
    double PlaybackSpeed() const;
    void SetPlaybackSpeed(double speed);  // 0.1..2.0; at once and for later opens

    // Streams, as indices over all streams of the file. Setting one on an open
    // player switches to that stream; set while opening, it is used when the file
    // opens. An index that is not a stream of the right kind is ignored. Each
    // TryOpen starts from the file's default streams. -1: none or not open.
    int VideoStreamIndex() const;
    void SetVideoStreamIndex(int index);
    int AudioStreamIndex() const;
    void SetAudioStreamIndex(int index);
    int VideoStreamCount() const;  // of the open file (0 when closed)
    int AudioStreamCount() const;

    // Picture. The video filter graph is: the file's frames -> VideoFilters (FFmpeg
    // filter-graph text; empty: none) -> vertical flip when on -> scaling to the view
    // and conversion for drawing. A new text is used from the next frame; a text the
    // graph cannot use leaves the picture unfiltered (see LastFilterError). Commands
    // go to the running graph; the last value of each command is sent again after
    // the graph is rebuilt. Text, commands and flip stay from one file to the next.
    // A paused player shows the change at once (its picture is decoded again).
    QString VideoFilters() const;
    void SetVideoFilters(const QString& filters);
    void SendVideoFilterCommand(const QString& target, const QString& cmd, const QString& arg, int flags = 0);
    bool VerticalFlip() const;
    void SetVerticalFlip(bool flip);
    QString LastFilterError() const;  // why the last text could not be used; empty when it could

    // Decoding for the size shown. While the view shows the picture at half its size
    // or less (both ways, after a zoom's crop) and the player plays, the decoder
    // leaves out its loop filters (deblocking, SAO): the scale to the view averages
    // what they smooth, and they cost a tenth to a fifth of decoding. A pause shows
    // the picture on the view decoded again in full, and a frame step, a zoom, a
    // view larger than half the picture and a view in full view (see
    // TFFVideoView::SetFullDetail) decode in full; pictures after such a change
    // are a full decode from the next key frame on. Off: always a full decode.
    bool ReducedDecoding() const;
    void SetReducedDecoding(bool on);
    // The picture on the view was decoded without the loop filters (or from one that
    // was): it is not the picture a full decode gives.
    bool ShowsReducedPicture() const;

    TFFVideoView* View() const;  // the view of the open file, or the last one used
    TPlayerStats Stats() const;

    // Gapless follow-on. Preload opens `fileName` beside the playing file, paused and
    // unseen, into the same view (with `videoStream` as its video stream when >= 0),
    // so that its first pictures are decoded before they are needed. When the playing
    // file reaches its end, the preloaded one takes its place at the moment the last
    // picture's time is over: its first picture follows without a pause, it plays on
    // in the player's state, OnNextFile reports the change, and no OnEnd comes for the
    // file that ended. A preloaded file that failed to open is dropped at that moment
    // and the end is reported as usual. TryOpen, Stop and a new Preload drop it.
    bool Preload(const QString& fileName, int videoStream = -1);
    void CancelPreload();
    QString PreloadedFile() const;  // empty when none
    // The preloaded file is open and its first picture is decoded.
    bool PreloadReady() const;

    // Wall times (µs of the player's monotonic clock, as frame times in PresentLog)
    // of the pictures handed to the view since the log was switched on; off clears it.
    struct TPresented {
        int64_t iWallUs;
        int64_t iPts;
        uint64_t iFile;  // counts the files the player has shown (opens and follow-ons)
    };
    void SetPresentLog(bool on);
    std::vector<TPresented> PresentLog() const { return m_presentLog; }
    static int64_t WallClockUs();

signals:
    // The file is open: duration in µs (0 when unknown), the video stream's frame
    // size and the view's size.
    void OnFileOpen(qint64 duration, int frameWidth, int frameHeight, int screenWidth, int screenHeight);
    // The shown position has moved more than 30,000 µs since the last report (or a
    // seek has landed).
    void OnPosition(qint64 pts);
    // Audio thread. `samples` holds `size` bytes of 16-bit signed interleaved samples.
    void OnAudioHook(qint64 pts, const int16_t* samples, int size, int sampleRate, int channels);
    // An open failed: the file cannot be read or is not a media file (also an empty
    // one, or an MP4/MOV without its movie header), it has no video stream (sound
    // only), or its video cannot be decoded. The player is stopped (psStop, no
    // picture, CurrentTime 0), LastError() holds the short reason, and no OnFileOpen
    // comes for the file. The next TryOpen works as usual.
    void OnOpenFailed(const QString& reason);
    // The file has ended (PlayState is psEnd): its last frame has been shown, or the
    // data stopped delivering pictures. A file cut short ends where its data ends,
    // whatever duration its header tells; a damaged one plays through the damage as
    // far as its pictures decode (pictures whose timestamps leap more than 2 s ahead
    // go on from where the picture before them ended). Watchdog: while playing (not paused, the clock not
    // holding after an open or a seek), a file whose clock has run past the end of
    // the picture shown for 3 s without a new picture has ended; so has one whose
    // first picture after an open or a seek has not come within 10 s. Emitted at most
    // once per opened file, with or without sound: a seek after the end leaves psEnd
    // and plays on, but that file's end is not reported again.
    void OnEnd();
    // The preloaded file took over at the end of the one before (see Preload): it
    // is now FileName(), with this duration in µs (0 when unknown).
    void OnNextFile(const QString& fileName, qint64 duration);
    // Every file stopped or replaced since Closing() became true is closed, and its
    // sound device free again.
    void OnClosed();

private:
    friend class player::TPlaybackSession;
    friend class player::TAudioOutput;
    void SessionOpened(uint64_t id);
    void SessionFailed(uint64_t id);
    void Present();
    void ReapRetired(bool wait);
    void RetireSession();
    void RefreshIfPaused();
    // Decodes the picture on the view again (paused, with the settings of now).
    void RedecodeShown();
    bool Stalled(player::TPlaybackSession& s, int64_t now);
    // At the end of the playing file: true when the preloaded file took over (or
    // will, once the last picture's time is over).
    bool HandOver(player::TPlaybackSession& s, int64_t now);
    void Promote(int64_t now);

    std::shared_ptr<player::TPlayerShared> m_shared;
    std::shared_ptr<player::TStartGate> m_gate;
    std::shared_ptr<player::TPlaybackSession> m_session;
    std::vector<std::shared_ptr<player::TPlaybackSession>> m_retired;
    struct TCloser {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::vector<std::unique_ptr<TCloser>> m_closers;  // retired sessions being closed
    bool m_announceClosed = false;                    // OnClosed is owed once the closing is over
    std::shared_ptr<player::TPlaybackSession> m_standby;
    QString m_standbyFile;
    int64_t m_handOverAt = -1;  // wall time the preloaded file takes over; -1: not set
    bool m_presentLogOn = false;
    uint64_t m_fileCount = 0;
    std::vector<TPresented> m_presentLog;
    QPointer<TFFVideoView> m_view;
    QTimer* m_timer = nullptr;
    uint64_t m_nextId = 0;
    QString m_fileName;
    QString m_lastError;
    QString m_audioDevice;
    TPlayState m_stoppedState = psStop;
    TPlayerStats m_stats;
    // The picture the last frame step asked for (serial of its seek, time, length).
    int m_stepSerial = -1;
    int64_t m_stepPts = 0;
    int64_t m_stepDuration = 0;
    int m_seekSerial = -1;        // of the latest Seek, until its first picture is shown
    int64_t m_seekRequestUs = 0;  // NowUs() at that Seek
};

}  // namespace vistrak
