// vistrak-cli export FILE ...: the window's evidence export without a window,
// and vistrak-cli snapshot FILE --at T ...: a still with its position.
#include "CliCommand.h"
#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "NameProfiles.h"
#include "NamingRules.h"
#include "Snapshot.h"
#include "ToolLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace vistrak;

constexpr const char* kExportUsage =
    "export FILE [--from T] [--to T] [--channels front|rear|both] [--layout side|pip] "
    "[--pip-corner top-left|top-right|bottom-left|bottom-right] [--mirror] [--overlay time,speed,position] "
    "[--overlay-corner CORNER] [--unit kmh|mph|knots] [--quality small|standard|high] [--gpx] "
    "[--sound keep|drop] [--rear REARFILE] [--out PATH]";
constexpr const char* kSnapshotUsage =
    "snapshot FILE --at T [--channel front|rear|both] [--format png|jpg] [--rear REARFILE] [--out PATH]";

int Bad(const char* usage)
{
    std::fprintf(stderr, "usage: vistrak-cli %s\n", usage);
    return 2;
}

// The ffmpeg tool beside the program (env/ffmpeg) or on the PATH.
QString Tool()
{
    return FFmpegToolPath(QCoreApplication::applicationDirPath() + "/");
}

// The rear file of an MP4 pair by the camera's naming rule (or another camera's,
// for a front named by another layout), unless given.
QString RearFileOf(const QString& file, const QString& given)
{
    if (!given.isEmpty()) return given;
    const QFileInfo info(file);
    if (!IsFrontMp4Name(info.fileName().toStdString()))
        return QString::fromStdString(OtherCameraRearFile(info.absoluteFilePath().toStdString(), [](const std::string& p) {
            return QFileInfo(QString::fromStdString(p)).isFile();
        }));
    const std::string folder = WithTrailingSep(info.absolutePath().toStdString());
    return QString::fromStdString(RearFileFor(DisplayNameForScan(info.fileName().toStdString()), folder));
}

int UnitOf(const QString& text)
{
    if (text == "kmh" || text == "km/h") return 0;
    if (text == "mph" || text == "mi/h") return 1;
    if (text == "knots" || text == "kn") return 2;
    return -1;
}

int RunExport(const std::vector<std::string>& args)
{
    QString file, rear, out;
    TEvidenceOptions o;
    o.overlay.time = o.overlay.speed = o.overlay.position = false;
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
        const QString a = QString::fromStdString(args[i]);
        const bool hasValue = i + 1 < args.size();
        const QString v = hasValue ? QString::fromStdString(args[i + 1]) : QString();
        if (a == "--mirror") o.pipMirror = true;
        else if (a == "--gpx") o.gpxBeside = true;
        else if (!a.startsWith("--") && file.isEmpty()) file = a;
        else if (!hasValue) ok = false;
        else {
            ++i;
            if (a == "--from") ok = ParseTimeText(v, &o.from);
            else if (a == "--to") ok = ParseTimeText(v, &o.to);
            else if (a == "--channels") ok = ParseChannels(v, &o.channels);
            else if (a == "--layout") ok = ParseLayout(v, &o.layout);
            else if (a == "--pip-corner") ok = ParseCorner(v, &o.pipCorner);
            else if (a == "--overlay") ok = ParseOverlayItems(v, &o.overlay);
            else if (a == "--overlay-corner") ok = ParseCorner(v, &o.overlay.corner);
            else if (a == "--unit") ok = (o.overlay.speedUnit = UnitOf(v)) >= 0;
            else if (a == "--quality") ok = ParseQuality(v, &o.quality);
            else if (a == "--sound") ok = ParseSound(v, &o.keepSound);
            else if (a == "--rear") rear = v;
            else if (a == "--out") out = v;
            else ok = false;
        }
    }
    if (!ok || file.isEmpty() || (o.to >= 0 && o.to <= o.from)) return Bad(kExportUsage);
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "export: no file '%s'\n", qPrintable(file));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    if (!ProbeEvidenceSource(file, RearFileOf(file, rear), &source, &why)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(why));
        return 1;
    }
    const double end = o.to < 0 ? source.duration : o.to;
    if (out.isEmpty()) out = QDir::current().filePath(DefaultEvidenceName(file, o.from, end));
    else if (QFileInfo(out).isDir()) out = QDir(out).filePath(DefaultEvidenceName(file, o.from, end));
    o.output = out;

    const bool terminal = isatty(STDERR_FILENO) != 0;
    TEvidenceJob job(Tool(), source, o, ReadRecordingGps(file));
    QEventLoop loop;
    QObject::connect(&job, &TEvidenceJob::progress, [terminal](double fraction, double left) {
        if (!terminal) return;
        std::fprintf(stderr, "\rexport: %3d%%  %s   ", static_cast<int>(fraction * 100),
                     left < 0 ? "" : qPrintable(QString::asprintf("%.0f s left", left)));
        std::fflush(stderr);
    });
    QObject::connect(&job, &TEvidenceJob::finished, &loop, [&loop] { loop.quit(); });
    job.Start();
    loop.exec();
    if (terminal) std::fprintf(stderr, "\n");
    if (!job.Succeeded()) {
        std::fprintf(stderr, "export: %s\n", qPrintable(job.ErrorText()));
        return 1;
    }
    std::printf("%s\n", qPrintable(job.Options().output));
    return 0;
}

int RunSnapshot(const std::vector<std::string>& args)
{
    QString file, rear, out, format = "png";
    double at = -1;
    TEvidenceChannels channels = TEvidenceChannels::Front;
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
        const QString a = QString::fromStdString(args[i]);
        const bool hasValue = i + 1 < args.size();
        const QString v = hasValue ? QString::fromStdString(args[i + 1]) : QString();
        if (!a.startsWith("--") && file.isEmpty()) file = a;
        else if (!hasValue) ok = false;
        else {
            ++i;
            if (a == "--at") ok = ParseTimeText(v, &at);
            else if (a == "--channel" || a == "--channels") ok = ParseChannels(v, &channels);
            else if (a == "--format") ok = (format = v.toLower()) == "png" || format == "jpg";
            else if (a == "--rear") rear = v;
            else if (a == "--out") out = v;
            else ok = false;
        }
    }
    if (!ok || file.isEmpty() || at < 0) return Bad(kSnapshotUsage);
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "snapshot: no file '%s'\n", qPrintable(file));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    if (!ProbeEvidenceSource(file, RearFileOf(file, rear), &source, &why)) {
        std::fprintf(stderr, "snapshot: %s\n", qPrintable(why));
        return 1;
    }
    // --out: a folder for the stills, or with one channel the still's path.
    QList<TSnapshotJob::TShot> shots;
    for (bool r : {false, true}) {
        if ((r && channels == TEvidenceChannels::Front) || (!r && channels == TEvidenceChannels::Rear)) continue;
        QString path;
        if (!out.isEmpty() && !QFileInfo(out).isDir() && channels != TEvidenceChannels::Both) path = out;
        else  // a name of its own never replaces an earlier still
            path = FreePath(QDir(out.isEmpty() ? QDir::currentPath() : out).filePath(SnapshotName(file, at, r, format)));
        shots << TSnapshotJob::TShot{r, QFileInfo(path).absoluteFilePath()};
    }
    TSnapshotJob job(Tool(), source, at, shots, ReadRecordingGps(file));
    QEventLoop loop;
    bool succeeded = false;
    QObject::connect(&job, &TSnapshotJob::finished, &loop, [&](bool s) {
        succeeded = s;
        loop.quit();
    });
    job.Start();
    loop.exec();
    if (!succeeded) {
        std::fprintf(stderr, "snapshot: %s\n", qPrintable(job.ErrorText()));
        return 1;
    }
    for (const auto& shot : job.Shots()) std::printf("%s\n", qPrintable(shot.output));
    return 0;
}

vistrak::cli::CliCommand exportCommand{"export", kExportUsage, &RunExport};
vistrak::cli::CliCommand snapshotCommand{"snapshot", kSnapshotUsage, &RunSnapshot};

} // namespace
