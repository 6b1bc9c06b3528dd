// The evidence package of a 60 s range (front 1920x1080 and rear 1280x720 of a
// generated recording with telemetry, side by side with the overlay of time,
// speed and position) against the ffmpeg command lines it runs, run bare one
// after the other in the same run: the clip and the four stills (front and
// rear at each end). The package adds the copy and the hashes of the originals,
// the stills' EXIF, the report and the manifest. Rounds are interleaved and the
// medians compared; also the wall time of the package.
#include "CardMaker.h"
#include "EvidenceArguments.h"
#include "EvidencePackage.h"
#include "EvidenceSource.h"
#include "Snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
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

// Runs the tool bare in `folder`; false when it failed.
bool RunBare(const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start("ffmpeg", args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::fprintf(stderr, "package_bench: bare run failed:\n%s\n", p.readAll().constData());
    return p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The report is drawn with the platform's fonts.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VISTRAK_BENCH_ROUNDS") ?: 3);
    QTemporaryDir dir;
    cardgen::TCardSpec params;
    params.iSeconds = 60;
    params.iRecordings = 1;
    params.szFront = {1920, 1080};
    params.szRear = {1280, 720};
    params.strPreset = "ultrafast";
    std::vector<cardgen::TCardRecording> made;
    QString why;
    TEvidenceSource source;
    if (!cardgen::MakeCard(dir.filePath("card"), params, &why, &made) || made.empty() ||
        !ProbeEvidenceSource(made[0].strFront, made[0].strRear, &source, &why)) {
        std::fprintf(stderr, "package_bench: no source (%s)\n", qPrintable(why));
        return 1;
    }
    const std::vector<TGPSDATA> gps = ReadRecordingGps(source.frontFile);
    TEvidenceOptions o;
    o.from = 0;
    o.to = source.duration;
    o.channels = TEvidenceChannels::Both;
    o.layout = TEvidenceLayout::SideBySide;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};

    // The floor's folder: the same overlay file beside the same arguments.
    QTemporaryDir bareDir;
    {
        QFile srt(bareDir.filePath(kOverlayFileName));
        srt.open(QIODevice::WriteOnly);
        srt.write(OverlaySubtitles(gps, o.from, o.to, o.overlay).toUtf8());
    }
    const double frame = 1.0 / std::max(1.0, source.frontFps);
    const double ends[] = {o.from, o.to - frame};

    std::vector<double> bare, ours;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        TEvidenceOptions clip = o;
        clip.output = bareDir.filePath("bare.mp4");
        if (!RunBare(EvidenceArguments(source, clip), bareDir.path())) return 1;
        for (const double at : ends) {
            if (!RunBare(SnapshotArguments(source.frontFile, source.frontVideo, at, bareDir.filePath("f.jpg")),
                         bareDir.path()) ||
                !RunBare(SnapshotArguments(source.rearFile, source.rearVideo, at, bareDir.filePath("r.jpg")),
                         bareDir.path()))
                return 1;
        }
        bare.push_back(t.nsecsElapsed() / 1e9);
        QDir(bareDir.path()).remove("bare.mp4");

        TEvidenceOptions package = o;
        package.output = dir.filePath(QString("package-%1").arg(i));
        t.restart();
        TEvidencePackageJob job("ffmpeg", source, package, "ENG");
        bool done = false;
        QObject::connect(&job, &TEvidenceJob::finished, [&](bool) { done = true; });
        job.Start();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ours.push_back(t.nsecsElapsed() / 1e9);
        if (!job.Succeeded()) {
            std::fprintf(stderr, "package_bench: package failed: %s\n", qPrintable(job.ErrorText()));
            return 1;
        }
        QDir(package.output).removeRecursively();
        std::printf("round %d: floor %.2f s, package %.2f s\n", i + 1, bare.back(), ours.back());
        std::fflush(stdout);
    }
    const double b = Median(bare), w = Median(ours);
    std::printf("%-52s %10s\n", "60 s package, side by side 1080p+720p, overlay", "wall s");
    std::printf("%-52s %10.2f\n", "bare ffmpeg: the clip and four stills (floor)", b);
    std::printf("%-52s %10.2f\n", "evidence package job", w);
    std::printf("ratio package/floor wall (median of %d): %.3f\n", rounds, w / b);
    return 0;
}
