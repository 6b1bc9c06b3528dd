// One open file: the demux thread, requests from the window thread, clocks.
#include "PlaybackSession.h"

#include "AudioOutput.h"
#include "FFPlayer.h"
#include "SdlAudio.h"
#include "VideoWorker.h"

#include <QMetaObject>

#include <algorithm>

namespace vistrak::player {

// Without a gate in the config the session gets one of its own, so the code below uses m_gate
// without testing it. Both packet queues wake the same reader, since either one running down is a
// reason to read on.
TPlaybackSession::TPlaybackSession(std::shared_ptr<TPlayerShared> shared, TSessionConfig config, TFFPlayer* owner)
    : m_shared(std::move(shared)),
      m_config(std::move(config)),
      m_owner(owner),
      m_gate(m_config.gate ? m_config.gate : std::make_shared<TStartGate>()),
      m_videoPackets([this] { WakeReader(); }),
      m_audioPackets([this] { WakeReader(); })
{
    m_gate->Enter(this);
    m_paused.store(m_config.bPaused);
    m_viewWidth.store(m_config.iViewWidth);
    m_viewHeight.store(m_config.iViewHeight);
    m_extClock.SetSpeed(m_shared->dSpeed.load(), NowUs());
    m_videoClock.SetSpeed(m_shared->dSpeed.load(), NowUs());
    m_audioClock.SetSpeed(m_shared->dSpeed.load(), NowUs());
    if (m_config.bPaused) {
        m_extClock.SetPaused(true, NowUs());
        m_videoClock.SetPaused(true, NowUs());
        m_audioClock.SetPaused(true, NowUs());
    }
}

TPlaybackSession::~TPlaybackSession()
{
    // The order matters: the threads leave their waits only after the abort flag is set and the
    // queues are aborted, so joining first could wait forever.
    RequestStop();
    Join();
}

void TPlaybackSession::Start()
{
    m_demuxThread = std::thread([this] { DemuxMain(); });
}

void TPlaybackSession::RequestStop()
{
    {
        // m_abort is atomic, yet it is set under the lock. Otherwise it could change between
        // ReadLoop's test of its wait condition and its going to sleep, and the notification would
        // be missed until the timeout.
        std::lock_guard<std::mutex> lock(m_reqLock);
        m_abort.store(true);
    }
    m_gate->Leave(this, NowUs());
    m_reqCond.notify_all();
    m_videoPackets.Abort();
    m_audioPackets.Abort();
    m_frames.Abort();
}

void TPlaybackSession::WakeReader()
{
    {
        std::lock_guard<std::mutex> lock(m_reqLock);
        // Called from a packet queue's Get on the consumer's thread. The flag keeps the wake-up
        // when it comes before ReadLoop has begun to wait.
        m_readMore = true;
    }
    m_reqCond.notify_all();
}

void TPlaybackSession::Join()
{
    if (m_joined) return;
    // The demux thread creates the video thread and the audio output, so it is joined first; only
    // then are those two members settled. The format context goes last, when its reader has ended.
    if (m_demuxThread.joinable()) m_demuxThread.join();
    if (m_videoThread.joinable()) m_videoThread.join();
    if (m_audio) m_audio->Close();
    m_audio.reset();
    m_ic.reset();
    m_joined = true;
}

// FFmpeg calls this while it blocks on input, and a non-zero result makes it give up, so
// RequestStop also ends an open or a read that hangs.
int TPlaybackSession::Interrupt(void* opaque) { return static_cast<TPlaybackSession*>(opaque)->m_abort.load() ? 1 : 0; }

std::string TPlaybackSession::Error() const
{
    std::lock_guard<std::mutex> lock(m_reqLock);
    return m_error;
}

TSeekTarget TPlaybackSession::SeekInfo() const
{
    std::lock_guard<std::mutex> lock(m_reqLock);
    return m_seekTarget;
}

const TStreamInfo* TPlaybackSession::Stream(int index) const
{
    // m_streams is filled before any reader is started and never changes after.
    if (index < 0 || index >= static_cast<int>(m_streams.size())) return nullptr;
    return &m_streams[static_cast<size_t>(index)];
}

bool TPlaybackSession::ClockHeld(int64_t now) const { return m_extClock.Held(now); }

bool TPlaybackSession::AudioIsMaster() const
{
    // A file without a playable sound stream does not have the sound as master, whatever sync type
    // is chosen.
    return m_shared->iSyncType.load() == stAudio && m_audioIndex.load() >= 0;
}

// ---- window thread -------------------------------------------------------

void TPlaybackSession::SetPaused(bool paused)
{
    // One reading serves all three clocks, so they stop or go on at the same moment.
    const int64_t now = NowUs();
    m_paused.store(paused);
    m_extClock.SetPaused(paused, now);
    m_videoClock.SetPaused(paused, now);
    m_audioClock.SetPaused(paused, now);
}

int TPlaybackSession::RequestSeek(int64_t pts, bool accurate)
{
    const int64_t duration = m_duration.load();
    if (pts < 0) pts = 0;
    // A duration of 0 means unknown and sets no upper limit. In a file of 10,000,000 µs, a request
    // for 12,000,000 becomes 10,000,000.
    if (duration > 0 && pts > duration) pts = duration;
    int serial;
    {
        std::lock_guard<std::mutex> lock(m_reqLock);
        // The serial and its target change under one lock, so ReadLoop cannot pair a target with
        // another request's serial. Requests that come faster than it takes them overwrite each
        // other, and only the last is carried out.
        serial = m_serial.fetch_add(1) + 1;
        m_seekTarget = TSeekTarget{serial, pts, accurate};
        m_seekPending = true;
    }
    m_reqCond.notify_all();
    // Has to come after the serial was raised: this wakes a Push that waits on a full queue, which
    // then finds its frame stale and gives it up.
    m_frames.DropBefore(serial);
    HoldClocks(pts, serial, true, true);
    // The old sound position is void now. Until the sound clock is set for the new serial,
    // MasterClock reads the external clock.
    m_audioClock.Invalidate();
    m_presenter.bEnded = false;
    m_presenter.iProgressTime = NowUs();
    return serial;
}

void TPlaybackSession::SelectStream(AVMediaType type, int index)
{
    {
        std::lock_guard<std::mutex> lock(m_reqLock);
        // ChooseStreams sets m_opened under the same lock, so a choice made during the open is
        // either a wish it still reads or a switch that ReadLoop handles; none falls in between.
        if (!m_opened.load()) {
            (type == AVMEDIA_TYPE_VIDEO ? m_wantVideo : m_wantAudio) = index;
            return;
        }
        m_switches.push_back(TSwitch{type, index});
    }
    m_reqCond.notify_all();
}

void TPlaybackSession::SetSpeed(double speed)
{
    const int64_t now = NowUs();
    m_extClock.SetSpeed(speed, now);
    m_videoClock.SetSpeed(speed, now);
    m_audioClock.SetSpeed(speed, now);
}

void TPlaybackSession::SyncTypeChanged()
{
    // The new master goes on from where the picture is.
    const int64_t now = NowUs();
    const int64_t pos = m_shownPts.load();
    // Without a value there is no running playback to carry over; the first picture or StartClocks
    // sets the clocks.
    if (!m_extClock.IsSet()) return;
    m_extClock.Set(pos, now, m_serial.load());
    m_videoClock.Set(pos, now, m_serial.load());
}

void TPlaybackSession::StartClocks()
{
    // The clocks hold from the open report, so a second player sent to this one's
    // time at that moment runs in step with it.
    HoldClocks(m_shownPts.load(), m_serial.load(), !m_extClock.IsSet(), !m_videoClock.IsSet());
}

void TPlaybackSession::HoldClocks(int64_t pts, int serial, bool ext, bool video)
{
    if (!ext && !video) return;
    const int64_t now = NowUs();
    // The start is put at the latest moment allowed. StartClocksAt can only bring it forward, so
    // if that does not happen the clocks run by themselves after kMaxHoldUs.
    const int64_t latest = now + TStartGate::kMaxHoldUs;
    if (ext) m_extClock.Set(pts, latest, serial);
    if (video) m_videoClock.Set(pts, latest, serial);
    m_gate->Arm(this, serial, now);
}

void TPlaybackSession::StartClocksAt(int serial, int64_t at)
{
    // A start meant for an older serial has no effect, because StartEarlier compares it with the
    // one the clock was set for.
    m_extClock.StartEarlier(serial, at);
    m_videoClock.StartEarlier(serial, at);
}

void TPlaybackSession::HoldClocksBack(int64_t byUs, int64_t now)
{
    // Only clocks that run by the wall clock can wait; a sound clock runs with the
    // device, and a preloaded file (paused) has not started.
    if (m_paused.load() || m_abort.load() || m_shared->iSyncType.load() != stExternal) return;
    m_videoClock.HoldBack(byUs, now);
    if (m_extClock.HoldBack(byUs, now)) m_heldBack.fetch_add(byUs);
}

void TPlaybackSession::PictureReady(int serial) { m_gate->Ready(this, serial, NowUs()); }

void TPlaybackSession::StartNow(int64_t pts)
{
    const int64_t now = NowUs();
    const int serial = m_serial.load();
    m_paused.store(false);
    for (TMediaClock* c : {&m_extClock, &m_videoClock, &m_audioClock}) c->SetPaused(false, now);
    // SetPaused keeps a start that lies in the future; setting the clocks anew ends such a hold,
    // and they run from this moment.
    m_extClock.Set(pts, now, serial);
    m_videoClock.Set(pts, now, serial);
    m_audioClock.Invalidate();  // the sound sets it again from its first block
    m_presenter.iOpenTime = now;
    m_presenter.iProgressTime = now;
}

void TPlaybackSession::SetViewSize(int w, int h, bool fullDetail)
{
    m_viewWidth.store(w);
    m_viewHeight.store(h);
    m_fullDetail.store(fullDetail);
}

int64_t TPlaybackSession::MasterClock(int64_t now) const
{
    const int type = m_shared->iSyncType.load();
    const int serial = m_serial.load();
    const int64_t fallback = m_shownPts.load();
    // The sound clock counts only if it was set for the current serial. After a seek or a stream
    // switch it still belongs to the old one, and the external clock fills in until sound of the
    // new serial sets it.
    if (type == stAudio && m_audioIndex.load() >= 0 && m_audioClock.IsSet() && m_audioClock.Serial() == serial)
        return m_audioClock.Get(now, fallback);
    if (type == stVideo && m_videoClock.IsSet()) return m_videoClock.Get(now, fallback);
    return m_extClock.Get(now, fallback);
}

void TPlaybackSession::FrameShown(const TVideoFrame& frame, int64_t now, bool first)
{
    m_shownPts.store(frame.pts);
    // Only clocks without a value are set here; those a seek has already put on hold keep their
    // target and their start.
    if (first) HoldClocks(frame.pts, frame.serial, !m_extClock.IsSet(), !m_videoClock.IsSet());
    const int type = m_shared->iSyncType.load();
    if (type == stVideo && !first) {
        // Keep the video clock on the frame times, without adding the presenter's delay.
        const int64_t lag = m_videoClock.Get(now, frame.pts) - frame.pts;
        const double speed = std::max(0.01, m_shared->dSpeed.load());
        // The lag is media time and is turned into wall time by the speed. If the clock reads
        // 1,020,000 for a frame at 1,000,000 and the speed is 2, the start lies 10,000 µs back and
        // the clock still reads 1,020,000. A clock behind the frame, or 100,000 µs or more ahead
        // of it, is set to the frame's time instead.
        if (lag >= 0 && lag < 100000)
            m_videoClock.Set(frame.pts, now - static_cast<int64_t>(static_cast<double>(lag) / speed), frame.serial);
        else m_videoClock.Set(frame.pts, now, frame.serial);
    }
    if (type == stAudio && AudioIsMaster() && m_audioClock.IsSet() && m_audioClock.Serial() == frame.serial) {
        // Keep the external clock with the sound, so a switch to it does not jump.
        const int64_t a = m_audioClock.Get(now);
        // Differences up to 10,000 µs are left alone, so the external clock is not reset at each
        // frame for small jitter.
        if (std::llabs(a - m_extClock.Get(now, a)) > 10000) m_extClock.Set(a, now, frame.serial);
    }
}

// ---- demux thread --------------------------------------------------------

void TPlaybackSession::Fail(const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(m_reqLock);
        // Stored before the flag is set and the call is posted, so whoever reacts to either can
        // already read the reason through Error.
        m_error = reason;
    }
    m_failed.store(true);
    // A session told to stop no longer reports to its owner.
    if (m_abort.load()) return;
    // The posted call carries the owner and the session's id but not the session itself, which may
    // be gone by the time the owner's thread runs it.
    TFFPlayer* owner = m_owner;
    const uint64_t id = m_config.iId;
    QMetaObject::invokeMethod(
        owner, [owner, id] { owner->SessionFailed(id); }, Qt::QueuedConnection);
}

void TPlaybackSession::PostOpened()
{
    TFFPlayer* owner = m_owner;
    const uint64_t id = m_config.iId;
    QMetaObject::invokeMethod(
        owner, [owner, id] { owner->SessionOpened(id); }, Qt::QueuedConnection);
}

void TPlaybackSession::DemuxMain()
{
    // ReadLoop needs the streams and threads that a successful open sets up. The two steps after
    // it run in either case, so m_demuxDone also marks the end of a failed open.
    if (OpenFile()) ReadLoop();
    sdl::ReleaseThreadState();  // the sound device was opened from this thread
    m_demuxDone.store(true);
}

bool TPlaybackSession::OpenFile()
{
    std::string error;
    m_ic = av::OpenInput(m_config.strFile, &Interrupt, this, &error);
    // Checked before the result: an open broken off by RequestStop also returns null and must not
    // be reported as a failure.
    if (m_abort.load()) return false;
    if (!m_ic) {
        Fail(error.empty() ? std::string("cannot open the file") : error);
        return false;
    }
    const int err = avformat_find_stream_info(m_ic.get(), nullptr);
    if (m_abort.load()) return false;
    if (err < 0) {
        Fail("no stream information: " + av::ErrorText(err));
        return false;
    }
    AVFormatContext* ic = m_ic.get();
    // Kept in microseconds. Positions in this class count from the start of the file, and ReadLoop
    // adds this offset when it seeks.
    m_startUs = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    m_duration.store(ic->duration != AV_NOPTS_VALUE && ic->duration > 0 ? ic->duration : 0);
    int videos = 0;
    int audios = 0;
    // Sized once, before any other reader is started, so the pointers that Stream returns stay
    // valid.
    m_streams.resize(ic->nb_streams);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        TStreamInfo& info = m_streams[i];
        info.iIndex = static_cast<int>(i);
        info.type = st->codecpar->codec_type;
        info.par = av::CopyParameters(st->codecpar);
        info.timeBase = st->time_base;
        info.frameRate = av_guess_frame_rate(ic, st, nullptr);
        info.bAttachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        // A cover picture is stored as a video stream but is not one that can be played, so it is
        // not counted.
        if (info.type == AVMEDIA_TYPE_VIDEO && !info.bAttachedPicture) ++videos;
        if (info.type == AVMEDIA_TYPE_AUDIO) ++audios;
    }
    m_videoCount.store(videos);
    m_audioCount.store(audios);
    if (!ChooseStreams()) {
        Fail("the file has no video stream");
        return false;
    }
    const TStreamInfo* video = Stream(m_videoIndex.load());
    {
        // A picture that cannot be decoded at all (no decoder, or a decoder set-up the
        // file's header breaks) fails the open, rather than playing a black view.
        std::string decoderError;
        if (!av::OpenDecoder(video->par.get(), video->timeBase, 1, &decoderError)) {
            Fail("cannot decode the video: " + decoderError);
            return false;
        }
    }
    m_frameWidth.store(video->par->width);
    m_frameHeight.store(video->par->height);

    const int audioIndex = m_audioIndex.load();
    if (audioIndex >= 0) {
        m_audio = std::make_unique<TAudioOutput>(*this);
        std::string audioError;
        if (!m_audio->Open(m_config.strAudioDevice, *Stream(audioIndex), &audioError)) {
            m_audio.reset();
            // The file then plays without sound. The index must be -1 before ApplyDiscard runs, so
            // that the demuxer drops the sound packets and ReadLoop does not wait for a sound
            // queue to fill.
            m_audioIndex.store(-1);
            ApplyDiscard();
        }
    }
    m_videoStarted.store(true);
    m_videoThread = std::thread([this] {
        TVideoWorker worker(*this);
        worker.Run();
        m_videoDone.store(true);
    });
    if (m_audio) m_audio->Start();
    // Posted before the first packet is read: the owner learns that the streams are known, not
    // that a picture is ready.
    PostOpened();
    return true;
}

bool TPlaybackSession::ChooseStreams()
{
    std::lock_guard<std::mutex> lock(m_reqLock);
    AVFormatContext* ic = m_ic.get();
    auto isVideo = [this](int i) {
        const TStreamInfo* s = Stream(i);
        return s && s->type == AVMEDIA_TYPE_VIDEO && !s->bAttachedPicture;
    };
    auto isAudio = [this](int i) {
        const TStreamInfo* s = Stream(i);
        return s && s->type == AVMEDIA_TYPE_AUDIO;
    };
    // The wanted stream comes first, if it exists and is a real video stream, then FFmpeg's
    // choice, then the first that fits.
    int video = isVideo(m_wantVideo) ? m_wantVideo : -1;
    if (video < 0) {
        const int best = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // The result may be a negative error code or a cover picture, so it has to pass the same
        // test as a wish.
        if (isVideo(best)) video = best;
        for (int i = 0; video < 0 && i < static_cast<int>(m_streams.size()); ++i)
            if (isVideo(i)) video = i;
    }
    if (video < 0) return false;
    int audio = -1;
    if (!m_shared->bDisableAudio.load()) {
        audio = isAudio(m_wantAudio) ? m_wantAudio : -1;
        if (audio < 0) {
            // The chosen video stream is passed along so that FFmpeg prefers sound that belongs to
            // it. Finding none is no failure: the index stays -1.
            const int best = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
            if (isAudio(best)) audio = best;
        }
    }
    m_videoIndex.store(video);
    m_audioIndex.store(audio);
    ApplyDiscard();
    m_opened.store(true);  // from now on stream choices are switches
    return true;
}

void TPlaybackSession::ApplyDiscard()
{
    AVFormatContext* ic = m_ic.get();
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const int idx = static_cast<int>(i);
        // Reads both indexes anew, so it has to be called after each change of them. It runs on
        // the demux thread, which is also the one that reads from the format context.
        ic->streams[i]->discard = (idx == m_videoIndex.load() || idx == m_audioIndex.load()) ? AVDISCARD_DEFAULT
                                                                                             : AVDISCARD_ALL;
    }
}

void TPlaybackSession::HandleSwitch(AVMediaType type, int index)
{
    const TStreamInfo* info = Stream(index);
    if (!info || info->type != type || info->bAttachedPicture) return;
    if (type == AVMEDIA_TYPE_VIDEO) {
        // Choosing the current stream again would only cost a needless seek.
        if (index == m_videoIndex.load()) return;
        m_videoIndex.store(index);
        m_frameWidth.store(info->par->width);
        m_frameHeight.store(info->par->height);
    } else {
        // Sound goes to the device opened for the file; without one there is none.
        if (!m_audio || index == m_audioIndex.load()) return;
        m_audioIndex.store(index);
    }
    ApplyDiscard();
    if (type == AVMEDIA_TYPE_AUDIO) m_audioClock.Invalidate();
    // Read the file again from where the clock is, which goes on undisturbed. A seek
    // that is waiting already reads it again from its own target.
    std::lock_guard<std::mutex> lock(m_reqLock);
    if (m_seekPending) return;
    const int serial = m_serial.fetch_add(1) + 1;
    // The serial has been raised already, so the sound clock no longer matches and MasterClock
    // takes the external clock, which FrameShown keeps within 10,000 µs of the sound. The seek is
    // accurate, so that the new stream goes on at this position and not at the key frame before
    // it.
    m_seekTarget = TSeekTarget{serial, MasterClock(NowUs()), true};
    m_seekPending = true;
    // Takes the frame queue's lock inside m_reqLock. That cannot deadlock, since the frame queue
    // calls nothing outside itself while it holds its lock.
    m_frames.DropBefore(serial);
}

void TPlaybackSession::ReadLoop()
{
    AVFormatContext* ic = m_ic.get();
    av::PacketPtr pkt = av::MakePacket();
    int readSerial = 0;
    bool eof = false;
    int errors = 0;  // read errors in a row
    while (!m_abort.load()) {
        std::vector<TSwitch> switches;
        bool seek = false;
        TSeekTarget target;
        {
            std::lock_guard<std::mutex> lock(m_reqLock);
            // Taken out in one go and handled without the lock, because HandleSwitch locks
            // m_reqLock itself.
            switches.swap(m_switches);
        }
        for (const TSwitch& s : switches) HandleSwitch(s.type, s.index);
        {
            std::lock_guard<std::mutex> lock(m_reqLock);
            // Looked at after the switches, so that the seek a switch asks for is carried out in
            // the same pass.
            if (m_seekPending) {
                seek = true;
                target = m_seekTarget;
                m_seekPending = false;
            }
        }
        if (seek) {
            const int vi = m_videoIndex.load();
            // Video seeks use the video stream's own time base. With 1/25 and a start of 0, a
            // target of 1,070,000 µs is 26.75 ticks and becomes 26, not 27.
            const AVRational tb = m_streams[static_cast<size_t>(vi)].timeBase;
            // Rounded down, so the key frame found is never past the target.
            const int64_t ts = av_rescale_q_rnd(target.iTarget + m_startUs, AVRational{1, AV_TIME_BASE}, tb,
                                                AV_ROUND_DOWN);
            // The first try allows no position past the target. If there is none, as with a target
            // before the first key frame, the second accepts a later one.
            if (avformat_seek_file(ic, vi, INT64_MIN, ts, ts, 0) < 0)
                avformat_seek_file(ic, vi, INT64_MIN, ts, INT64_MAX, 0);
            // Only this thread fills the queues, so nothing read at the old position can slip in
            // between the flush and the new serial.
            m_videoPackets.Flush();
            m_audioPackets.Flush();
            readSerial = target.iSerial;
            // Reading starts again after the end of the file; this is why the loop keeps running
            // there instead of returning.
            eof = false;
            continue;
        }
        const int vi = m_videoIndex.load();
        const int ai = m_audioIndex.load();
        // Packets come in the order of their timestamps. When the picture's timestamps
        // leap ahead (damaged), the file yields sound until it reaches them: the byte
        // limit then grows, so the video does not starve behind a full sound queue.
        const int64_t byteLimit = (m_videoPackets.Count() == 0 ? 256 : 32) * (int64_t{1024} * 1024);
        // With pictures queued, 32 MB in both queues together stop the reading; with none, 256 MB.
        // Below that it stops only when each queue in use has enough, and a missing sound stream
        // counts as satisfied.
        const bool full = m_videoPackets.Bytes() + m_audioPackets.Bytes() > byteLimit ||
                          (m_videoPackets.HasEnough(m_streams[static_cast<size_t>(vi)].timeBase) &&
                           (ai < 0 || m_audioPackets.HasEnough(m_streams[static_cast<size_t>(ai)].timeBase)));
        if (eof || full) {
            // Full queues: sleep until a decoder has taken a quarter of either queue,
            // and read on in one go; waking every few milliseconds to look cost more
            // context switches than the two players' pictures did. The timeout only
            // guards against a wish that was never met.
            if (!eof) {
                // Asked for without holding m_reqLock. A decoder may meet the wish before the wait
                // below begins; m_readMore then ends that wait at once.
                m_videoPackets.WakeWhenDrained();
                m_audioPackets.WakeWhenDrained();
            }
            std::unique_lock<std::mutex> lock(m_reqLock);
            m_reqCond.wait_for(lock, std::chrono::milliseconds(eof ? 50 : 100),
                               [this] { return m_abort.load() || m_seekPending || !m_switches.empty() || m_readMore; });
            // Cleared under the lock. A flag left over from an earlier wish costs no more than one
            // extra pass through the loop.
            m_readMore = false;
            continue;
        }
        const int err = av_read_frame(ic, pkt.get());
        if (err < 0) {
            if (m_abort.load()) break;
            // A damaged file may fail again and again: after many errors in a row it ends.
            if (err == AVERROR_EOF || avio_feof(ic->pb) || (ic->pb && ic->pb->error) || ++errors > 100) {
                errors = 0;
                // Items without a packet tell the decoders that this serial has ended. They go
                // behind the packets already queued, so those are still taken first.
                m_videoPackets.Put(TPacketItem{nullptr, readSerial, vi});
                if (ai >= 0) m_audioPackets.Put(TPacketItem{nullptr, readSerial, ai});
                eof = true;
            }
            // Other errors are tried again; a good read resets the count, so only the 101st in a
            // row ends the file.
            continue;
        }
        errors = 0;
        if (pkt->stream_index == vi || pkt->stream_index == ai) {
            av::PacketPtr item = av::MakePacket();
            // Moves the data without copying it and leaves pkt blank for the next read.
            av_packet_move_ref(item.get(), pkt.get());
            TPacketQueue& q = item->stream_index == vi ? m_videoPackets : m_audioPackets;
            // Read here because the next line moves item away, after which it no longer points to
            // a packet.
            const int stream = item->stream_index;
            q.Put(TPacketItem{std::move(item), readSerial, stream});
        } else {
            av_packet_unref(pkt.get());
        }
    }
}

}  // namespace vistrak::player
