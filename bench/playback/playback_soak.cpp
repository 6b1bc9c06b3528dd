// A soak of the real window: a card of many short two-channel recordings
// (1,000 by default, a minute apart so each is a drive of its own) played one
// after the other at the highest rate, from the first row again at the end, for
// a number of minutes. Each minute it prints the resident memory (median, lowest
// and highest of a sample each second), the threads, the open files and how many
// recordings have played; at the end, how much the median grew after the first
// minute (the goal: under 10 MB). Beside the resident memory: its anonymous part
// (what the program itself holds, not pages of its libraries), what malloc
// holds in use, and the telemetry the catalogue keeps.
//
//   VISTRAK_SOAK_MINUTES  minutes to play (20)
//   VISTRAK_SOAK_RECORDINGS  recordings on the card (1000)
#include "CatalogueController.h"
#include "MediaGen.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace vistrak;

namespace {

// A value of /proc/self/status ("VmRSS", "Threads"), in its own unit (kB for sizes).
long long StatusValue(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key) + ":"))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// What the program's allocations hold (all of malloc's arenas and its mapped
// blocks), against which the resident memory tells what the allocator keeps.
double HeapInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The telemetry the catalogue keeps of the recordings read so far.
double TelemetryKeptMb(const TCatalogue& catalogue)
{
    size_t bytes = 0;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TFileData& r = catalogue[i];
        bytes += r.arrGPSDATA.capacity() * sizeof(TGPSDATA) +
                 (r.arrGSENDATA.capacity() + r.arrGSENGraph.capacity()) * sizeof(TGSensorData);
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

int OpenFiles()
{
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int minutes = qEnvironmentVariableIntValue("VISTRAK_SOAK_MINUTES") ?: 20;
    const int count = qEnvironmentVariableIntValue("VISTRAK_SOAK_RECORDINGS") ?: 1000;
    QTemporaryDir exe, media;
    QDir().mkpath(exe.path() + "/env");
    const QString card = media.path() + "/card/DATA/";
    QDir().mkpath(card);

    // Four distinct recordings, copied under the camera's names a minute apart.
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        cardgen::TMediaSpec params;
        params.dSeconds = 2;
        params.szFront = QSize(640, 360);
        params.szRear = QSize(320, 180);
        params.strPreset = "ultrafast";
        params.dToneHz[0] = 440 + 110 * i;
        const QString path = media.filePath(QString("source%1.AVI").arg(i));
        QString error;
        if (!cardgen::MakeMediaFile(path, params, &error)) {
            std::fprintf(stderr, "playback_soak: %s\n", qPrintable(error));
            return 1;
        }
        sources << path;
    }
    const QDateTime start(QDate(2024, 5, 22), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QString name = "FILE" + start.addSecs(60LL * i).toString("yyMMdd-hhmmss") + ".AVI";
        if (!QFile::copy(sources[i % sources.size()], card + name)) return 1;
    }

    TProgramWindows windows(exe.path() + "/");
    TfrmMain& w = *windows.frmMain;
    w.ShowMessageBoxes(false);
    w.show();
    OpenCommandLineSource(w, card);
    QSlider* speed = w.Ui().trkSpeed;
    speed->setValue(speed->maximum());

    // From the first row again when the last one has ended.
    TNowPlaying& now = *w.Parts().now;
    long long played = 0;
    QObject::connect(&now, &TNowPlaying::RecordingChanged, [&] { ++played; });
    QObject::connect(&now, &TNowPlaying::PhaseChanged, [&](TPlayPhase phase) {
        if (phase == TPlayPhase::Ended && now.CurrentRow() >= count - 1) now.RequestPlay(0);
        if (phase == TPlayPhase::Playing && speed->value() != speed->maximum()) speed->setValue(speed->maximum());
    });

    // The resident memory is sampled each second: a single sample lands anywhere
    // between a recording's start (two sessions open while one hands over to the
    // next) and its end, so each minute is told by its median, lowest and highest.
    std::printf("%6s %10s %10s %10s %10s %10s %10s %8s %8s %10s\n", "minute", "RSS MB", "lowest", "highest", "anon MB",
                "heap MB", "telemetry", "threads", "files", "played");
    std::vector<long long> samples;
    double afterFirstMinute = -1, lastMedian = 0;
    int minute = 0;
    QTimer each;
    each.setInterval(1000);
    QObject::connect(&each, &QTimer::timeout, [&] {
        samples.push_back(StatusValue("VmRSS"));
        if (samples.size() < 60) return;
        ++minute;
        std::sort(samples.begin(), samples.end());
        lastMedian = samples[samples.size() / 2] / 1024.0;
        if (minute == 2) afterFirstMinute = lastMedian;
        std::printf("%6d %10.1f %10.1f %10.1f %10.1f %10.1f %10.2f %8lld %8d %10lld\n", minute, lastMedian,
                    samples.front() / 1024.0, samples.back() / 1024.0, StatusValue("RssAnon") / 1024.0, HeapInUseMb(),
                    TelemetryKeptMb(w.Catalogue()), StatusValue("Threads"), OpenFiles(), played);
        std::fflush(stdout);
        samples.clear();
        if (minute >= minutes) app.quit();
    });
    each.start();
    app.exec();
    // The first minute holds the start (the window, the web engine, the first
    // opens: its lowest sample is from before them): growth counts from the
    // minute after it.
    if (minute >= 2)
        std::printf("resident memory growth after the first minute (median of minute 2 to median of minute %d): "
                    "%.1f MB (goal < 10 MB)\n",
                    minute, lastMedian - afterFirstMinute);
    return 0;
}
