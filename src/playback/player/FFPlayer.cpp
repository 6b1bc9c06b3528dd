// TFFPlayer: the public face of the player, and the presenter that shows frames
// on the window thread against the session's clock.
#include "FFPlayer.h"

#include "MediaClock.h"
#include "PathBytes.h"
#include "PlaybackSession.h"
#include "PlayerShared.h"
#include "SdlAudio.h"
#include "VideoView.h"

#include <QFile>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/log.h>
}

namespace vistrak {

using player::NowUs;
using player::TPlaybackSession;

namespace {
// The watchdog: a playing file whose picture falls behind its clock and gets no new
// picture for this long has ended, whatever is left in it (damaged data the decoder
// cannot use, a reader that gets nothing more). Wall time, so it holds at every speed.
constexpr int64_t kStallLimitUs = 3000000;
// The same while the first picture after an open or a seek is awaited; longer, as
// that picture may need a whole group of pictures decoded on a busy machine.
constexpr int64_t kFirstPictureLimitUs = 10000000;
// A picture counts as due to be followed at most this long after its start, even if
// its timestamps (perhaps damaged) give it a longer life.
constexpr int64_t kLongestPictureUs = 1000000;
// A frame step over a picture that tells no length moves by this much (25 fps).
constexpr int64_t kFallbackFrameUs = 40000;
// A hand-over to a preloaded file starts this much before the last picture's time
// is over: retiring the old session and presenting the new one's first picture take
// about that long, which a picture inside a file does not pay.
constexpr int64_t kHandOverLeadUs = 2000;
// The presenter sleeps until the next picture is due, but at most this long, so a
// change of speed or of the sound clock is followed within a picture at 50 fps.
constexpr int kLongestWaitMs = 20;
// The same while no picture is queued: the decoder is behind, and the presenter
// looks again soon.
constexpr int kEmptyQueueWaitMs = 10;

// Milliseconds until `dueUs` of media time at `speed`, rounded up: a wake-up a
// little early would only have to sleep again.
int WaitMs(int64_t dueUs, int64_t clockUs, double speed)
{
    const double ms = std::ceil(static_cast<double>(dueUs - clockUs) / speed / 1000.0);
    return static_cast<int>(std::clamp<double>(ms, 1, kLongestWaitMs));
}
}  // namespace

TFFPlayer::TFFPlayer(QObject* parent)
    : QObject(parent),
      m_shared(std::make_shared<player::TPlayerShared>()),
      m_gate(std::make_shared<player::TStartGate>())
{
    // Damaged recordings make FFmpeg talk a lot; only fatal messages reach stderr
    // unless VISTRAK_AV_LOG asks for more.
    static const bool quiet = [] {
        if (qEnvironmentVariableIsEmpty("VISTRAK_AV_LOG")) av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TFFPlayer::Present);
}

TFFPlayer::~TFFPlayer()
{
    Stop(true);
    ReapRetired(true);
}

bool TFFPlayer::InitSDL() { return sdl::InitAudio(); }

QStringList TFFPlayer::AudioDevices()
{
    QStringList names;
    if (!InitSDL()) return names;
    for (const std::string& n : sdl::PlaybackDeviceNames()) names << QString::fromStdString(n);
    return names;
}

QString TFFPlayer::AudioDevice() const { return m_audioDevice; }
void TFFPlayer::SetAudioDevice(const QString& name) { m_audioDevice = name; }
int TFFPlayer::AudioVolume() const { return m_shared->iVolume.load(); }
void TFFPlayer::SetAudioVolume(int volume) { m_shared->iVolume.store(std::clamp(volume, 0, 128)); }
bool TFFPlayer::Mute() const { return m_shared->bMute.load(); }
void TFFPlayer::SetMute(bool mute) { m_shared->bMute.store(mute); }
bool TFFPlayer::AudioHook() const { return m_shared->bAudioHook.load(); }
void TFFPlayer::SetAudioHook(bool on) { m_shared->bAudioHook.store(on); }
bool TFFPlayer::DisableAudio() const { return m_shared->bDisableAudio.load(); }
void TFFPlayer::SetDisableAudio(bool disable) { m_shared->bDisableAudio.store(disable); }

bool TFFPlayer::TryOpen(const QString& fileName, QWidget* screen, bool paused)
{
    RetireSession();
    CancelPreload();
    if (fileName.isEmpty()) {
        m_lastError = "no file name";
        m_stoppedState = psStop;
        return false;
    }
    TFFVideoView* view = qobject_cast<TFFVideoView*>(screen);
    if (!view && screen) view = TFFVideoView::ForPanel(screen);
    m_view = view;
    if (!m_shared->bDisableAudio.load()) InitSDL();

    player::TSessionConfig config;
    config.iId = ++m_nextId;
    config.strFile = PathToBytes(fileName);
    config.bPaused = paused;
    config.strAudioDevice = m_audioDevice.toStdString();
    config.gate = m_gate;
    if (view) {
        const QSize size = view->TargetSize();
        config.iViewWidth = size.width();
        config.iViewHeight = size.height();
    }
    m_session = std::make_shared<TPlaybackSession>(m_shared, std::move(config), this);
    m_session->Presenter().iOpenTime = NowUs();
    m_session->Presenter().iProgressTime = m_session->Presenter().iOpenTime;
    m_fileName = fileName;
    m_lastError.clear();
    m_stats = TPlayerStats{};
    m_stepSerial = -1;
    m_seekSerial = -1;
    ++m_fileCount;
    m_session->Start();
    m_timer->start(2);
    return true;
}

void TFFPlayer::RetireSession()
{
    if (!m_session) return;
    m_session->RequestStop();
    m_retired.push_back(std::move(m_session));
    m_session.reset();
    m_announceClosed = true;
    if (!m_timer->isActive()) m_timer->start(20);
}

void TFFPlayer::Stop(bool waitForStop)
{
    CancelPreload();
    if (m_session) {
        m_stats.iFramesDropped = m_session->DroppedFrames();
        RetireSession();
    }
    if (waitForStop) ReapRetired(true);
    if (m_view) m_view->Clear();
    m_stoppedState = psStop;
}

void TFFPlayer::ReapRetired(bool wait)
{
    // A session whose threads have ended is closed on a thread of its own: closing
    // its sound device waits for the audio thread for tens of milliseconds, which
    // the presenter cannot spare while the file after it is starting.
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (wait) {
            (*it)->Join();
            it = m_retired.erase(it);
        } else if ((*it)->ThreadsDone()) {
            auto closer = std::make_unique<TCloser>();
            closer->thread = std::thread([s = std::move(*it), done = &closer->done]() mutable {
                s->Join();
                s.reset();
                done->store(true);
            });
            m_closers.push_back(std::move(closer));
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_closers.begin(); it != m_closers.end();) {
        if (wait || (*it)->done.load()) {
            (*it)->thread.join();
            it = m_closers.erase(it);
        } else {
            ++it;
        }
    }
    if (m_announceClosed && !Closing()) {
        m_announceClosed = false;
        // Told from the event loop, so its handlers never run inside a presentation.
        if (!wait) QMetaObject::invokeMethod(this, &TFFPlayer::OnClosed, Qt::QueuedConnection);
    }
}

void TFFPlayer::Pause()
{
    if (!m_session || m_session->Paused()) return;
    m_session->SetPaused(true);
    // A picture decoded for a small view while playing is decoded again in full:
    // a paused picture is looked at.
    if (m_session->Presenter().bShownReduced) RedecodeShown();
}

void TFFPlayer::Resume()
{
    if (m_session && m_session->Paused()) m_session->SetPaused(false);
}

void TFFPlayer::TogglePause()
{
    if (!m_session) return;
    if (m_session->Paused()) m_session->SetPaused(false);
    else Pause();
}

bool TFFPlayer::Seek(int64_t pts, int seekFlags, bool waitForSeekEnd)
{
    if (!m_session || m_session->Failed()) return false;
    m_handOverAt = -1;  // a hand-over waits for the end reached after the seek
    const int serial = m_session->RequestSeek(pts, (seekFlags & sfKeyFrame) == 0);
    m_seekSerial = serial;
    m_seekRequestUs = NowUs();
    if (!m_timer->isActive()) m_timer->start(1);
    if (waitForSeekEnd) m_session->WaitSeek(serial, 2000);
    return true;
}

int64_t TFFPlayer::StepFrame(int direction)
{
    if (!m_session || m_session->Failed() || direction == 0) return -1;
    if (!m_session->Paused()) m_session->SetPaused(true);  // the step decodes its picture in full
    const player::TPresenterState& p = m_session->Presenter();
    int64_t pts = 0, duration = 0;
    if (m_stepSerial >= 0 && m_stepSerial == m_session->Serial() && p.iShownSerial != m_stepSerial) {
        pts = m_stepPts;  // the last step's picture is still being decoded
        duration = m_stepDuration;
    } else if (p.iShownSerial >= 0) {
        pts = p.iShownPts;
        duration = p.iShownEnd - p.iShownPts;
    } else {
        return -1;
    }
    if (duration <= 0) duration = kFallbackFrameUs;
    const int64_t wanted = direction > 0 ? pts + duration : std::max<int64_t>(pts - duration, 0);
    // An accurate seek shows the first picture that ends after its target: aiming at
    // the middle of the wanted picture is safe from rounding of either neighbour's
    // timestamps.
    const int64_t target = wanted + duration / 2;
    m_stepSerial = m_session->RequestSeek(target, true);
    m_stepPts = wanted;
    m_stepDuration = duration;
    if (!m_timer->isActive()) m_timer->start(1);
    return target;
}

TPlayState TFFPlayer::PlayState() const
{
    if (!m_session || m_session->Failed()) return m_stoppedState;
    if (m_session->Presenter().bEnded) return psEnd;
    return m_session->Paused() ? psPause : psPlay;
}

int64_t TFFPlayer::CurrentTime() const
{
    if (!m_session) return 0;
    int64_t t = m_session->MasterClock(NowUs());
    const int64_t duration = m_session->Duration();
    if (duration > 0) t = std::min(t, duration);
    return std::max<int64_t>(t, 0);
}

int64_t TFFPlayer::Duration() const { return m_session ? m_session->Duration() : 0; }

QString TFFPlayer::FileName() const { return m_session ? m_fileName : QString(); }
QString TFFPlayer::LastError() const { return m_lastError; }

TSyncType TFFPlayer::SyncType() const { return static_cast<TSyncType>(m_shared->iSyncType.load()); }

void TFFPlayer::SetSyncType(TSyncType type)
{
    if (m_shared->iSyncType.exchange(type) == type) return;
    if (m_session) m_session->SyncTypeChanged();
}

void TFFPlayer::StartTogetherWith(TFFPlayer& other) { other.m_gate = m_gate; }

double TFFPlayer::PlaybackSpeed() const { return m_shared->dSpeed.load(); }

void TFFPlayer::SetPlaybackSpeed(double speed)
{
    speed = std::clamp(speed, 0.1, 2.0);
    m_shared->dSpeed.store(speed);
    if (m_session) m_session->SetSpeed(speed);
}

int TFFPlayer::VideoStreamIndex() const { return m_session ? m_session->VideoIndex() : -1; }
int TFFPlayer::AudioStreamIndex() const { return m_session ? m_session->AudioIndex() : -1; }
int TFFPlayer::VideoStreamCount() const { return m_session ? m_session->VideoCount() : 0; }
int TFFPlayer::AudioStreamCount() const { return m_session ? m_session->AudioCount() : 0; }

void TFFPlayer::SetVideoStreamIndex(int index)
{
    if (m_session) m_session->SelectStream(AVMEDIA_TYPE_VIDEO, index);
}

void TFFPlayer::SetAudioStreamIndex(int index)
{
    if (m_session) m_session->SelectStream(AVMEDIA_TYPE_AUDIO, index);
}

QString TFFPlayer::VideoFilters() const { return QString::fromStdString(m_shared->FilterText()); }

void TFFPlayer::SetVideoFilters(const QString& filters)
{
    m_shared->SetFilterText(filters.toStdString());
    RefreshIfPaused();
}

void TFFPlayer::SendVideoFilterCommand(const QString& target, const QString& cmd, const QString& arg, int flags)
{
    m_shared->AddCommand(player::TFilterCommand{target.toStdString(), cmd.toStdString(), arg.toStdString(), flags, 0});
    RefreshIfPaused();
}

void TFFPlayer::RefreshIfPaused()
{
    // A paused picture is decoded again, so a change of the picture settings shows.
    if (m_session && m_session->Paused()) RedecodeShown();
}

void TFFPlayer::RedecodeShown()
{
    player::TPresenterState& p = m_session->Presenter();
    if (p.iShownSerial < 0) return;
    // A file at its end stays there: the picture comes again, the end is not left.
    const bool ended = p.bEnded;
    const int serial = m_session->RequestSeek(p.iShownPts, true);
    if (ended) {
        p.bEnded = true;
        p.iRefreshSerial = serial;
    }
    if (!m_timer->isActive()) m_timer->start(1);
}

bool TFFPlayer::ReducedDecoding() const { return m_shared->bReducedDecoding.load(); }
void TFFPlayer::SetReducedDecoding(bool on)
{
    if (m_shared->bReducedDecoding.exchange(on) == on || on) return;
    // Off: a paused picture decoded for a small view is decoded again in full.
    if (m_session && m_session->Paused() && m_session->Presenter().bShownReduced) RedecodeShown();
}

bool TFFPlayer::ShowsReducedPicture() const { return m_session && m_session->Presenter().bShownReduced; }

bool TFFPlayer::VerticalFlip() const { return m_shared->bVerticalFlip.load(); }
void TFFPlayer::SetVerticalFlip(bool flip)
{
    if (m_shared->bVerticalFlip.exchange(flip) != flip) RefreshIfPaused();
}
QString TFFPlayer::LastFilterError() const { return QString::fromStdString(m_shared->FilterError()); }
TFFVideoView* TFFPlayer::View() const { return m_view; }

TPlayerStats TFFPlayer::Stats() const
{
    TPlayerStats stats = m_stats;
    if (m_session) {
        stats.iFramesDropped = m_session->DroppedFrames();
        stats.iHeldBackUs = m_session->HeldBackUs();
    }
    return stats;
}

bool TFFPlayer::Preload(const QString& fileName, int videoStream)
{
    CancelPreload();
    if (fileName.isEmpty()) return false;
    if (!m_shared->bDisableAudio.load()) InitSDL();
    player::TSessionConfig config;
    config.iId = ++m_nextId;
    config.strFile = PathToBytes(fileName);
    config.bPaused = true;
    config.strAudioDevice = m_audioDevice.toStdString();
    config.gate = m_gate;
    if (m_view) {
        const QSize size = m_view->TargetSize();
        config.iViewWidth = size.width();
        config.iViewHeight = size.height();
    }
    m_standby = std::make_shared<TPlaybackSession>(m_shared, std::move(config), this);
    if (videoStream >= 0) m_standby->SelectStream(AVMEDIA_TYPE_VIDEO, videoStream);
    m_standby->Presenter().iOpenTime = NowUs();
    m_standbyFile = fileName;
    m_standby->Start();
    return true;
}

void TFFPlayer::CancelPreload()
{
    m_handOverAt = -1;
    if (!m_standby) return;
    m_standby->RequestStop();
    m_retired.push_back(std::move(m_standby));
    m_announceClosed = true;
    m_standby.reset();
    m_standbyFile.clear();
    if (!m_timer->isActive()) m_timer->start(20);
}

QString TFFPlayer::PreloadedFile() const { return m_standbyFile; }

bool TFFPlayer::PreloadReady() const
{
    if (!m_standby || !m_standby->Opened() || m_standby->Failed()) return false;
    const std::optional<player::TVideoFrame> f = m_standby->Frames().Peek(0);
    return f && f->serial == m_standby->Serial();
}

int64_t TFFPlayer::WallClockUs() { return NowUs(); }

void TFFPlayer::SetPresentLog(bool on)
{
    m_presentLogOn = on;
    m_presentLog.clear();
}

bool TFFPlayer::HandOver(TPlaybackSession& s, int64_t now)
{
    if (!m_standby) return false;
    if (m_standby->Failed()) {
        CancelPreload();
        return false;
    }
    if (m_handOverAt < 0) {
        // The last picture stays for the rest of its time, as any picture would.
        const player::TPresenterState& p = s.Presenter();
        const double speed = std::max(0.1, m_shared->dSpeed.load());
        const int64_t left = std::max<int64_t>(0, p.iShownEnd - s.MasterClock(now));
        m_handOverAt = now +
                       std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(left) / speed) - kHandOverLeadUs);
    }
    if (now >= m_handOverAt && !s.Paused()) Promote(now);
    return true;
}

void TFFPlayer::Promote(int64_t now)
{
    const std::optional<player::TVideoFrame> first = m_standby->Frames().Peek(0);
    const int64_t start = first && first->serial == m_standby->Serial() ? first->pts : m_standby->StartUs();
    m_stats.iFramesDropped = m_session ? m_session->DroppedFrames() : 0;
    RetireSession();
    m_session = std::move(m_standby);
    m_standby.reset();
    m_fileName = m_standbyFile;
    m_standbyFile.clear();
    m_handOverAt = -1;
    m_stats = TPlayerStats{};
    ++m_fileCount;
    m_session->StartNow(start);
    m_session->Presenter().iOpenTime = now;
    m_session->Presenter().bPromoted = true;
    // OnNextFile follows the first picture (see Present), so that nothing its
    // handlers do can hold that picture back.
}

void TFFPlayer::SessionOpened(uint64_t id)
{
    if (!m_session || m_session->Id() != id) return;
    player::TPresenterState& p = m_session->Presenter();
    if (p.bOpenReported) return;
    p.bOpenReported = true;
    if (p.bPromoted) {  // took over before it had opened; its clocks run already
        emit OnNextFile(m_fileName, m_session->Duration());
        return;
    }
    m_session->StartClocks();
    const QSize view = m_view ? m_view->size() : QSize();
    emit OnFileOpen(m_session->Duration(), m_session->FrameWidth(), m_session->FrameHeight(), view.width(),
                    view.height());
}

void TFFPlayer::SessionFailed(uint64_t id)
{
    if (!m_session || m_session->Id() != id) return;
    m_lastError = QString::fromStdString(m_session->Error());
    RetireSession();
    m_stoppedState = psStop;
    emit OnOpenFailed(m_lastError);
}

void TFFPlayer::Present()
{
    ReapRetired(false);
    std::shared_ptr<TPlaybackSession> s = m_session;
    if (!s) {
        if (!m_retired.empty() || !m_closers.empty()) m_timer->start(20);
        return;
    }
    if (m_view) {
        const QSize size = m_view->TargetSize();
        s->SetViewSize(size.width(), size.height(), m_view->FullDetail());
    }
    const int64_t now = NowUs();
    player::TPresenterState& p = s->Presenter();
    player::TFrameQueue& queue = s->Frames();
    const int serial = s->Serial();
    const double speed = std::max(0.1, m_shared->dSpeed.load());
    std::optional<player::TVideoFrame> show;
    bool first = false;
    int delayMs = kEmptyQueueWaitMs;
    for (;;) {
        std::optional<player::TVideoFrame> f = queue.Peek(0);
        if (!f) break;
        if (f->serial != serial) {
            queue.Pop();
            continue;
        }
        // Ended: the picture stays until a seek (or comes again, decoded anew).
        if (p.bEnded && f->serial != p.iRefreshSerial) break;
        if (p.iShownSerial != serial) {
            // First picture after an open, a seek or a stream switch: shown at once.
            first = true;
            show = std::move(f);
            queue.Pop();
            break;
        }
        if (s->Paused()) break;
        const int64_t clock = s->MasterClock(now);
        if (f->pts > clock) {
            delayMs = WaitMs(f->pts, clock, speed);
            break;
        }
        std::optional<player::TVideoFrame> next = queue.Peek(1);
        if (next && next->serial == serial && next->pts <= clock) {
            queue.Pop();  // late: the next one is due already
            s->CountDropped();
            continue;
        }
        show = std::move(f);
        queue.Pop();
        break;
    }
    bool report = false;
    if (show) {
        p.iShownSerial = show->serial;
        p.iShownPts = show->pts;
        p.iShownEnd = show->pts + std::clamp<int64_t>(show->duration, 0, kLongestPictureUs);
        p.bShownReduced = show->reduced;
        p.iProgressTime = now;
        s->FrameShown(*show, now, first);
        if (m_view) m_view->SetImage(show->image);
        if (m_presentLogOn) m_presentLog.push_back(TPresented{now, show->pts, m_fileCount});
        ++m_stats.iFramesShown;
        if (m_stats.iFirstFrameUs < 0) m_stats.iFirstFrameUs = now - p.iOpenTime;
        if (first && show->serial == m_seekSerial) {
            m_stats.iSeekFrameUs = now - m_seekRequestUs;
            m_seekSerial = -1;
        }
        report = first || p.iLastReport == INT64_MIN || std::llabs(show->pts - p.iLastReport) > 30000;
        if (report) p.iLastReport = show->pts;
        // Asleep until the next picture is due: the next one queued, or the end of
        // this one when the decoder has not queued the next yet.
        std::optional<player::TVideoFrame> next = queue.Peek(0);
        const int64_t due = next && next->serial == serial ? next->pts : p.iShownEnd;
        delayMs = s->Paused() || first ? 1 : WaitMs(due, s->MasterClock(now), speed);
    }
    if (!p.bEnded && ((queue.EndSerial() == serial && queue.Size() == 0 && s->Opened()) || Stalled(*s, now)))
        p.bEnded = true;
    if (p.bEnded && !p.bEndSignalled && HandOver(*s, now)) {
        if (report) emit OnPosition(show->pts);
        if (m_session != s) {
            Present();  // the next file's first picture is due now
        } else {
            const int64_t wait = m_handOverAt - now;
            m_timer->start(static_cast<int>(std::clamp<int64_t>(wait / 1000, 1, 10)));
        }
        return;
    }
    const bool signalEnd = p.bEnded && !p.bEndSignalled;
    if (signalEnd) p.bEndSignalled = true;
    m_timer->start(delayMs);
    const bool nextFile = p.bPromoted && !p.bOpenReported && s->Opened();
    if (nextFile) p.bOpenReported = true;
    if (nextFile && m_session == s) emit OnNextFile(m_fileName, s->Duration());
    if (report && m_session == s) emit OnPosition(show->pts);
    if (signalEnd && m_session == s) emit OnEnd();
}

bool TFFPlayer::Stalled(TPlaybackSession& s, int64_t now)
{
    // Time counts only while the file should be moving and is not: open, playing, the
    // clock running (not held after an open or a seek), and either the first picture
    // of the latest open or seek still awaited or the clock past the end of the
    // picture shown (its end taken at most kLongestPictureUs after its start). Anything
    // else is progress and starts the count again.
    player::TPresenterState& p = s.Presenter();
    const bool firstPending = p.iShownSerial != s.Serial();
    const bool counting = s.Opened() && !s.Paused() && !s.ClockHeld(now) && p.iProgressTime > 0 &&
                          (firstPending || s.MasterClock(now) > p.iShownEnd);
    if (!counting) {
        p.iProgressTime = now;
        return false;
    }
    return now - p.iProgressTime >= (firstPending ? kFirstPictureLimitUs : kStallLimitUs);
}

}  // namespace vistrak
