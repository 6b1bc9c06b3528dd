// bench_set make DIR SECONDS KIND
//     writes the channels of one recording set as files DIR/ch0.mp4 ... (front first,
//     with sound; the others without), each picture showing its channel number:
//       set3   three channels of 1920x1080 H.264, 30 fps
//       set4   four channels of 1280x960 H.264, 36 fps
//       set6   six channels of 1280x960 H.264, 36 fps
// bench_set play DIR --views WxH,WxH,... [--speed S] [--limit SECONDS]
//                    [--seek-at SECONDS --seek-to SECONDS]
//     plays every channel of DIR as the window does (one player a channel, the front
//     with sound, all on the external clock and started together) into views of the
//     given sizes, to the end or until the front passes --limit seconds, seeking all
//     once when the front passes --seek-at. Prints one line:
//       cpu_s wall_s dropped first_frame_ms frames seek_frame_ms peak_rss_kb
//       worst_offset_frames recording_s
//     first_frame_ms and seek_frame_ms: the last channel's first picture;
//     worst_offset_frames: the largest distance between the frame numbers the
//     channels show (sampled four times a second, from a second after the open or seek).
#include "../common/ProcessUsage.h"
#include "FFPlayer.h"
#include "MediaGen.h"
#include "VideoView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vistrak;
using vistrak::bench::CpuSeconds;
using vistrak::bench::PeakRssKb;

namespace {

QString ChannelFile(const QString& dir, int c) { return QDir(dir).filePath(QString("ch%1.mp4").arg(c)); }

int Make(const QString& dir, double seconds, const QString& kind)
{
    int channels = 0;
    cardgen::TMediaSpec params;
    params.dSeconds = seconds;
    params.strPreset = "veryfast";
    if (kind == "set3") {
        channels = 3;
        params.szFront = {1920, 1080};
    } else if (kind == "set4" || kind == "set6") {
        channels = kind == "set4" ? 4 : 6;
        params.szFront = {1280, 960};
        params.iFps = 36;
    } else {
        std::fprintf(stderr, "make: unknown kind %s\n", qPrintable(kind));
        return 2;
    }
    QDir().mkpath(dir);
    for (int c = 0; c < channels; ++c) {
        cardgen::TMediaSpec channel = params;
        channel.iChannelNumber = c;
        channel.strFrontName = QString("CHANNEL %1").arg(c + 1);
        channel.bAudio = c == 0;
        QString error;
        if (!cardgen::MakeMediaFile(ChannelFile(dir, c), channel, &error)) {
            std::fprintf(stderr, "make: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}

struct TPlayOptions {
    std::vector<QSize> views;
    double dSpeed = 1.0;
    double dLimit = 0;
    double dSeekAt = -1;
    double dSeekTo = 0;
};

int Play(const QString& dir, const TPlayOptions& o)
{
    const int n = static_cast<int>(o.views.size());
    std::vector<std::unique_ptr<QWidget>> panels;
    std::vector<std::unique_ptr<TFFPlayer>> players;
    for (int c = 0; c < n; ++c) {
        panels.push_back(std::make_unique<QWidget>());
        panels.back()->resize(o.views[static_cast<size_t>(c)]);
        panels.back()->show();
        players.push_back(std::make_unique<TFFPlayer>());
    }
    TFFPlayer& front = *players[0];
    QEventLoop loop;
    QObject::connect(&front, &TFFPlayer::OnEnd, &loop, &QEventLoop::quit);
    for (auto& p : players) {
        QObject::connect(p.get(), &TFFPlayer::OnOpenFailed, [&](const QString& why) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(why));
            loop.quit();
        });
        if (p.get() != &front) {
            front.StartTogetherWith(*p);
            p->SetDisableAudio(true);
        }
        p->SetSyncType(stExternal);
        p->SetPlaybackSpeed(o.dSpeed);
    }
    front.SetAudioHook(true);
    QTimer::singleShot(900000, &loop, &QEventLoop::quit);

    bool seeked = false;
    QElapsedTimer settled;
    settled.start();
    QObject::connect(&front, &TFFPlayer::OnPosition, [&](qint64 pts) {
        if (o.dLimit > 0 && pts >= o.dLimit * 1e6) loop.quit();
        if (!seeked && o.dSeekAt >= 0 && pts >= o.dSeekAt * 1e6) {
            seeked = true;
            settled.restart();
            for (auto& p : players) p->Seek(static_cast<qint64>(o.dSeekTo * 1e6));
        }
    });
    int worstOffset = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (settled.elapsed() < 1000) return;
        int lo = INT32_MAX, hi = -1;
        for (auto& p : players) {
            if (p->PlayState() != psPlay || !p->View()) return;
            const int f = cardgen::DecodeFrameNumber(p->View()->CurrentImage());
            if (f < 0) return;
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        worstOffset = std::max(worstOffset, hi - lo);
    });
    sampler.start(250);

    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < n; ++c) players[static_cast<size_t>(c)]->TryOpen(ChannelFile(dir, c), panels[c].get(), false);
    loop.exec();
    sampler.stop();
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double recording = front.CurrentTime() / 1e6;
    long long dropped = 0, shown = 0;
    double first = 0, seek = -1;
    for (auto& p : players) {
        const TPlayerStats s = p->Stats();
        dropped += s.iFramesDropped;
        shown += s.iFramesShown;
        first = std::max(first, s.iFirstFrameUs / 1000.0);
        if (s.iSeekFrameUs >= 0) seek = std::max(seek, s.iSeekFrameUs / 1000.0);
    }
    for (auto& p : players) p->Stop(true);
    std::printf("%.3f %.3f %lld %.1f %lld %.1f %ld %d %.3f\n", cpu, seconds, dropped, first, shown, seek, PeakRssKb(),
                worstOffset, recording);
    return 0;
}

bool ParseViews(const QString& text, std::vector<QSize>& views)
{
    for (const QString& one : text.split(',')) {
        const QStringList wh = one.split('x');
        if (wh.size() != 2) return false;
        const QSize size(wh[0].toInt(), wh[1].toInt());
        if (size.isEmpty()) return false;
        views.push_back(size);
    }
    return !views.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == "make") return Make(args[2], args[3].toDouble(), args[4]);
    if (args.size() >= 3 && args[1] == "play") {
        TPlayOptions o;
        for (int i = 3; i + 1 < args.size(); i += 2) {
            const QString& a = args[i];
            const QString& v = args[i + 1];
            bool ok = true;
            if (a == "--views") ok = ParseViews(v, o.views);
            else if (a == "--speed") o.dSpeed = v.toDouble(&ok);
            else if (a == "--limit") o.dLimit = v.toDouble(&ok);
            else if (a == "--seek-at") o.dSeekAt = v.toDouble(&ok);
            else if (a == "--seek-to") o.dSeekTo = v.toDouble(&ok);
            else ok = false;
            if (!ok) {
                std::fprintf(stderr, "play: bad argument %s %s\n", qPrintable(a), qPrintable(v));
                return 2;
            }
        }
        if (o.views.empty()) {
            std::fprintf(stderr, "play: --views is needed\n");
            return 2;
        }
        return Play(args[2], o);
    }
    std::fprintf(stderr, "usage: bench_set make DIR SECONDS set3|set4|set6 | play DIR --views WxH,... [options]\n");
    return 2;
}
