// bench_player make FILE SECONDS   writes a 1920x1080 + 1280x720 H.264 AVI with sound
// bench_player play FILE           plays both channels of FILE as the viewer does
//                                  (front 700x393 with sound, rear 487x273 without,
//                                  both on the external clock) to the end and prints
//                                  "cpu_s wall_s dropped first_frame_ms stop_ms frames"
#include "FFPlayer.h"
#include "MediaGen.h"
#include "VideoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

using namespace vistrak;

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Make(const QString& path, double seconds)
{
    cardgen::TMediaSpec params;
    params.dSeconds = seconds;
    params.szFront = {1920, 1080};
    params.szRear = {1280, 720};
    params.strPreset = "veryfast";
    QString error;
    if (!cardgen::MakeMediaFile(path, params, &error)) {
        std::fprintf(stderr, "make: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int Play(const QString& path)
{
    QWidget frontPanel;
    frontPanel.resize(700, 393);
    frontPanel.show();
    QWidget rearPanel;
    rearPanel.resize(487, 273);
    rearPanel.show();
    TFFPlayer front;
    TFFPlayer rear;
    QObject::connect(&front, &TFFPlayer::OnFileOpen, [&] {
        rear.SetVideoStreamIndex(2);
        rear.Seek(front.CurrentTime());
    });
    QEventLoop loop;  // waits without spinning, so only the players' work is counted
    QObject::connect(&front, &TFFPlayer::OnEnd, &loop, &QEventLoop::quit);
    QObject::connect(&front, &TFFPlayer::OnOpenFailed, [&](const QString& why) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(why));
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    front.SetSyncType(stExternal);
    rear.SetSyncType(stExternal);
    rear.SetDisableAudio(true);
    front.SetAudioHook(true);

    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    front.TryOpen(path, &frontPanel, false);
    rear.TryOpen(path, &rearPanel, false);
    loop.exec();
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const TPlayerStats fs = front.Stats();
    const TPlayerStats rs = rear.Stats();
    QElapsedTimer stop;
    stop.start();
    front.Stop(true);
    rear.Stop(true);
    const double stopMs = stop.nsecsElapsed() / 1e6;
    std::printf("%.3f %.3f %lld %.1f %.1f %lld\n", cpu, seconds,
                static_cast<long long>(fs.iFramesDropped + rs.iFramesDropped), fs.iFirstFrameUs / 1000.0, stopMs,
                static_cast<long long>(fs.iFramesShown + rs.iFramesShown));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "make") return Make(args[2], args[3].toDouble());
    if (args.size() >= 3 && args[1] == "play") return Play(args[2]);
    std::fprintf(stderr, "usage: bench_player make FILE SECONDS | play FILE\n");
    return 2;
}
