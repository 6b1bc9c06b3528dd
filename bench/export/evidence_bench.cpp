// A 60 s side-by-side evidence export (front 1920x1080, rear 1280x720) with the
// overlay of time, speed and position, run as the program runs it (a job: the
// overlay file, the runner, the progress reading) against the very same ffmpeg
// command line run bare in the same folder (the floor). Rounds are interleaved
// and the medians compared in the same run; also the export's speed as a
// multiple of real time on this machine.
#include "EvidenceArguments.h"
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "FieldDecoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vistrak;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<TGPSDATA> Drive(int seconds)
{
    std::vector<TGPSDATA> gps(static_cast<size_t>(seconds));
    for (int k = 0; k < seconds; ++k) {
        TGPSDATA& g = gps[static_cast<size_t>(k)];
        g.dwLat = 37.5 + k * 0.0001;
        g.dwLon = 127.0 + k * 0.0001;
        g.usSpeed = 30 + k % 50;
        g.wYear = 2024, g.wMonth = 5, g.wDay = 22, g.wHour = 12, g.wMinute = 34 + k / 60, g.wSecond = k % 60;
        SetFixTime(g, g.wYear, g.wMonth, g.wDay, g.wHour, g.wMinute, g.wSecond);
    }
    return gps;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VISTRAK_BENCH_ROUNDS") ?: 3);
    QTemporaryDir dir;
    const QString mov = dir.filePath("REC.MOV");
    // Front 1080p and rear 720p H.264 at 30 fps with PCM sound between them,
    // a key frame a second, as the camera writes them.
    // clang-format off
    const int made = QProcess::execute(
        "ffmpeg", {"-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
                   "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=60", "-f", "lavfi", "-i",
                   "testsrc=size=1280x720:rate=30:duration=60", "-map", "0:v", "-map", "1:a", "-map", "2:v",
                   "-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a",
                   "pcm_s16le", mov, "-y"});
    // clang-format on
    TEvidenceSource source;
    QString why;
    if (made != 0 || !ProbeEvidenceSource(mov, {}, &source, &why)) {
        std::fprintf(stderr, "evidence_bench: no source (%s)\n", qPrintable(why));
        return 1;
    }
    const std::vector<TGPSDATA> gps = Drive(60);
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.layout = TEvidenceLayout::SideBySide;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};

    // The floor's folder: the same overlay file beside the same arguments.
    QTemporaryDir bareDir;
    {
        QFile srt(bareDir.filePath(kOverlayFileName));
        srt.open(QIODevice::WriteOnly);
        srt.write(OverlaySubtitles(gps, 0, 60, o.overlay).toUtf8());
    }

    std::vector<double> bare, ours;
    for (int i = 0; i < rounds; ++i) {
        o.output = dir.filePath("bare.mp4");
        const QStringList args = EvidenceArguments(source, o);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setWorkingDirectory(bareDir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start("ffmpeg", args);
        p.waitForFinished(-1);
        bare.push_back(t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "evidence_bench: bare run failed:\n%s\n", p.readAll().constData());
            return 1;
        }

        o.output = dir.filePath("ours.mp4");
        t.restart();
        TEvidenceJob job("ffmpeg", source, o, gps);
        bool done = false;
        QObject::connect(&job, &TEvidenceJob::finished, [&](bool) { done = true; });
        job.Start();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ours.push_back(t.nsecsElapsed() / 1e9);
        if (!job.Succeeded()) {
            std::fprintf(stderr, "evidence_bench: job failed: %s\n", qPrintable(job.ErrorText()));
            return 1;
        }
    }
    const double b = Median(bare), w = Median(ours);
    std::printf("%-52s %10s\n", "60 s side by side 1080p+720p, overlay", "wall s");
    std::printf("%-52s %10.2f\n", "bare ffmpeg, same command line (floor)", b);
    std::printf("%-52s %10.2f\n", "evidence export job", w);
    std::printf("ratio job/floor wall (median of %d): %.3f\n", rounds, w / b);
    std::printf("export speed: %.2f x real time\n", 60.0 / w);
    return 0;
}
