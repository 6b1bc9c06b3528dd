// bench_player make FILE SECONDS [KIND]
//     writes a recording with sound and two video streams (front, sound, rear):
//       hd        1920x1080 + 1280x720 H.264, 30 fps, AVI (the default)
//       uhd       3840x2160 HEVC 30 fps + 1920x1080 H.264 rear, MOV
//       qhd60     2560x1440 HEVC 60 fps + 1920x1080 HEVC rear, MOV
// bench_player play FILE [--front WxH] [--rear WxH] [--speed S] [--limit SECONDS]
//                        [--seek-at SECONDS --seek-to SECONDS] [--full-decode 1]
//     plays both channels of FILE as the viewer does (front with sound into a
//     700x393 view, rear without into 487x273 unless given, both on the external
//     clock) to the end, or until the front passes --limit seconds of the recording,
//     seeking both once when the front passes --seek-at; --full-decode 1 never
//     leaves out the loop filters (see TFFPlayer::SetReducedDecoding). Prints one line:
//       cpu_s wall_s dropped first_frame_ms stop_ms frames seek_frame_ms peak_rss_kb
//       worst_offset_frames worst_gap_frames worst_sound_ms recording_s held_back_ms
//     worst_offset_frames: front and rear frame numbers apart (sampled four times a
//     second); worst_gap_frames: the largest step between front frame numbers
//     shown one after the other (1 when none is dropped, 2 when every other is);
//     worst_sound_ms: the sound's position against the front picture's; held_back_ms:
//     how long the clocks waited for a channel that fell behind (both players).
#include "../common/ProcessUsage.h"
#include "FFPlayer.h"
#include "MediaGen.h"
#include "VideoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace vistrak;
using vistrak::bench::CpuSeconds;
using vistrak::bench::PeakRssKb;

namespace {

int Make(const QString& path, double seconds, const QString& kind)
{
    cardgen::TMediaSpec params;
    params.dSeconds = seconds;
    // As a camera records a road: x264 and x265 at their veryfast presets (deblocking,
    // and SAO in HEVC, on), and sensor noise, so every block is coded and filtered.
    params.strPreset = "veryfast";
    params.iNoise = 10;
    if (kind == "hd") {
        params.szFront = {1920, 1080};
        params.szRear = {1280, 720};
    } else if (kind == "uhd") {
        params.szFront = {3840, 2160};
        params.szRear = {1920, 1080};
        params.strVideoCodec = "libx265";
        params.strRearCodec = "libx264";
    } else if (kind == "qhd60") {
        params.iFps = 60;
        params.szFront = {2560, 1440};
        params.szRear = {1920, 1080};
        params.strVideoCodec = "libx265";
    } else {
        std::fprintf(stderr, "make: unknown kind %s\n", qPrintable(kind));
        return 2;
    }
    QString error;
    if (!cardgen::MakeMediaFile(path, params, &error)) {
        std::fprintf(stderr, "make: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

bool ParseSize(const QString& text, QSize& size)
{
    const QStringList wh = text.split('x');
    if (wh.size() != 2) return false;
    size = QSize(wh[0].toInt(), wh[1].toInt());
    return !size.isEmpty();
}

// Calls `painted` after each paint of the widget it filters.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(std::function<void()> painted) : m_painted(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

struct TPlayOptions {
    QSize szFront{700, 393};
    QSize szRear{487, 273};
    double dSpeed = 1.0;
    double dLimit = 0;    // seconds of the recording; 0: to the end
    double dSeekAt = -1;  // seconds of the recording; < 0: no seek
    double dSeekTo = 0;
    bool bFullDecode = false;
};

int Play(const QString& path, const TPlayOptions& o)
{
    QWidget frontPanel;
    frontPanel.resize(o.szFront);
    frontPanel.show();
    QWidget rearPanel;
    rearPanel.resize(o.szRear);
    rearPanel.show();
    TFFPlayer front;
    TFFPlayer rear;
    // As the main window does: the players start together, the rear shows the second
    // picture stream from its open on and is sent to the front's time at the front's open.
    front.StartTogetherWith(rear);
    QObject::connect(&front, &TFFPlayer::OnFileOpen, [&] { rear.Seek(front.CurrentTime()); });
    QEventLoop loop;  // waits without spinning, so only the players' work is counted
    QObject::connect(&front, &TFFPlayer::OnEnd, &loop, &QEventLoop::quit);
    QObject::connect(&front, &TFFPlayer::OnOpenFailed, [&](const QString& why) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(why));
        loop.quit();
    });
    QTimer::singleShot(900000, &loop, &QEventLoop::quit);
    front.SetSyncType(stExternal);
    rear.SetSyncType(stExternal);
    rear.SetDisableAudio(true);
    front.SetAudioHook(true);
    front.SetPlaybackSpeed(o.dSpeed);
    rear.SetPlaybackSpeed(o.dSpeed);
    front.SetReducedDecoding(!o.bFullDecode);
    rear.SetReducedDecoding(!o.bFullDecode);

    // The sound's position as the audio thread hands it out.
    std::atomic<qint64> soundPts{-1};
    QObject::connect(
        &front, &TFFPlayer::OnAudioHook, &front,
        [&](qint64 pts, const int16_t*, int, int, int) { soundPts.store(pts); }, Qt::DirectConnection);

    // Front frame numbers of the pictures painted one after the other (the view paints
    // each picture it is given), front against rear and sound (four times a second,
    // from a second after the open or the seek), the limit and the seek.
    int lastFront = -1;
    int worstGap = 0;
    int worstOffset = 0;
    double worstSoundMs = 0;
    bool seeked = false;
    QElapsedTimer settled;  // since the open or the seek
    settled.start();
    int64_t seekFrameUs = -1;
    TPaintWatch paints([&] {
        const int f = cardgen::DecodeFrameNumber(front.View()->CurrentImage());
        if (f >= 0 && lastFront >= 0 && f > lastFront) worstGap = std::max(worstGap, f - lastFront);
        if (f >= 0) lastFront = f;
    });
    QObject::connect(&front, &TFFPlayer::OnPosition, [&](qint64 pts) {
        if (o.dLimit > 0 && pts >= o.dLimit * 1e6) loop.quit();
        if (!seeked && o.dSeekAt >= 0 && pts >= o.dSeekAt * 1e6) {
            seeked = true;
            lastFront = -1;
            settled.restart();
            const qint64 target = static_cast<qint64>(o.dSeekTo * 1e6);
            front.Seek(target);
            rear.Seek(target);
        }
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (front.PlayState() != psPlay || rear.PlayState() != psPlay || settled.elapsed() < 1000) return;
        const int f = cardgen::DecodeFrameNumber(front.View()->CurrentImage());
        const int r = rear.View() ? cardgen::DecodeFrameNumber(rear.View()->CurrentImage()) : -1;
        if (f >= 0 && r >= 0) worstOffset = std::max(worstOffset, std::abs(f - r));
        const qint64 sound = soundPts.load();
        if (sound >= 0)
            worstSoundMs = std::max(worstSoundMs, std::abs(static_cast<double>(sound - front.CurrentTime())) / 1000.0);
    });
    sampler.start(250);

    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    front.TryOpen(path, &frontPanel, false);
    rear.TryOpen(path, &rearPanel, false);
    rear.SetVideoStreamIndex(2);
    front.View()->installEventFilter(&paints);
    loop.exec();
    sampler.stop();
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double recording = front.CurrentTime() / 1e6;
    const TPlayerStats fs = front.Stats();
    const TPlayerStats rs = rear.Stats();
    if (fs.iSeekFrameUs >= 0 && rs.iSeekFrameUs >= 0) seekFrameUs = std::max(fs.iSeekFrameUs, rs.iSeekFrameUs);
    QElapsedTimer stop;
    stop.start();
    front.Stop(true);
    rear.Stop(true);
    const double stopMs = stop.nsecsElapsed() / 1e6;
    // A hold takes both clocks back together: the larger count is the time waited.
    const double heldMs = static_cast<double>(std::max(fs.iHeldBackUs, rs.iHeldBackUs)) / 1000.0;
    std::printf("%.3f %.3f %lld %.1f %.1f %lld %.1f %ld %d %d %.1f %.3f %.1f\n", cpu, seconds,
                static_cast<long long>(fs.iFramesDropped + rs.iFramesDropped), fs.iFirstFrameUs / 1000.0, stopMs,
                static_cast<long long>(fs.iFramesShown + rs.iFramesShown), seekFrameUs / 1000.0, PeakRssKb(),
                worstOffset, worstGap, worstSoundMs, recording, heldMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "make") return Make(args[2], args[3].toDouble(), args.value(4, "hd"));
    if (args.size() >= 3 && args[1] == "play") {
        TPlayOptions o;
        for (int i = 3; i + 1 < args.size(); i += 2) {
            const QString& a = args[i];
            const QString& v = args[i + 1];
            bool ok = true;
            if (a == "--front") ok = ParseSize(v, o.szFront);
            else if (a == "--rear") ok = ParseSize(v, o.szRear);
            else if (a == "--speed") o.dSpeed = v.toDouble(&ok);
            else if (a == "--limit") o.dLimit = v.toDouble(&ok);
            else if (a == "--seek-at") o.dSeekAt = v.toDouble(&ok);
            else if (a == "--seek-to") o.dSeekTo = v.toDouble(&ok);
            else if (a == "--full-decode") o.bFullDecode = v.toInt(&ok) != 0;
            else ok = false;
            if (!ok) {
                std::fprintf(stderr, "play: bad argument %s %s\n", qPrintable(a), qPrintable(v));
                return 2;
            }
        }
        return Play(args[2], o);
    }
    std::fprintf(stderr, "usage: bench_player make FILE SECONDS [hd|uhd|qhd60] | play FILE [options]\n");
    return 2;
}
