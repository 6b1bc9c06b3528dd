#include "EvidenceJob.h"

#include "EvidenceSource.h"
#include "ExportCommands.h"
#include "FileData.h"
#include "PathBytes.h"
#include "RunConsoleAndCapture.h"
#include "TelemetryFormats.h"
#include "WrittenVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace vistrak {

TEvidenceJob::TEvidenceJob(QString program, TEvidenceSource source, TEvidenceOptions options, std::vector<TGPSDATA> gps,
                           QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_source(std::move(source)), m_options(std::move(options))
{
    m_options.output = QFileInfo(m_options.output).absoluteFilePath();
    const double end = m_options.from + EvidenceDuration(m_source, m_options);
    m_parts.push_back({m_source, m_options.from, end, std::move(gps)});
}

TEvidenceJob::TEvidenceJob(QString program, std::vector<TEvidencePart> parts, TEvidenceOptions options, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_options(std::move(options)), m_parts(std::move(parts))
{
    m_options.output = QFileInfo(m_options.output).absoluteFilePath();
    if (!m_parts.empty()) {
        m_source = m_parts.front().source;
        m_options.from = m_parts.front().from;
        m_options.to = m_options.from + Duration();
    }
}

TEvidenceJob::TEvidenceJob(QString program, TToolCommand command, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_command(std::move(command))
{
    m_options.output = m_command->output;
}

TEvidenceJob::TEvidenceJob(TOtherKind, QString program, TEvidenceSource source, TEvidenceOptions options,
                           QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_source(std::move(source)), m_options(std::move(options))
{
    m_options.output = QFileInfo(m_options.output).absoluteFilePath();
}

TEvidenceJob::~TEvidenceJob()
{
    if (m_runner) {
        delete m_runner.data();  // stops the tool without events
        if (RemovesPartialOutput()) RemoveOutput();
    }
}

// The output the tool was writing, when it is a file of its own (never a device
// or a folder that was named as the output).
void TEvidenceJob::RemoveOutput() const
{
    if (QFileInfo(m_options.output).isFile()) QFile::remove(m_options.output);
}

// The overlay file and the argument list of an evidence export; the reason
// when it cannot start.
QString TEvidenceJob::PrepareExport()
{
    if (Duration() <= 0) return QStringLiteral("empty range");
    if (const QString missing = MissingChannel(m_parts, m_options); !missing.isEmpty()) return missing;
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vistrak-export-XXXXXX");
    if (!m_folder->isValid()) return QStringLiteral("no temporary folder");
    if (m_options.overlay.Any()) {
        const QByteArray text = OverlaySubtitles(m_parts, m_options.overlay).toUtf8();
        if (text.isEmpty()) {
            // No fix in the range: there is nothing to show over the picture (and
            // the tool refuses an empty subtitle file), so the clip has no overlay.
            m_options.overlay.time = m_options.overlay.speed = m_options.overlay.position = false;
        } else {
            QFile srt(m_folder->filePath(kOverlayFileName));
            if (!srt.open(QIODevice::WriteOnly) || srt.write(text) != text.size())
                return QStringLiteral("overlay file");
        }
    }
    m_arguments = EvidenceArguments(m_parts, m_options);
    return {};
}

void TEvidenceJob::Start()
{
    if (m_runner || m_done) return;
    const QString why = IsCommand() ? QString() : PrepareExport();
    if (!why.isEmpty()) {
        m_done = true;
        m_error = why;
        QMetaObject::invokeMethod(
            this, [this] { emit finished(false); }, Qt::QueuedConnection);
        return;
    }
    if (IsCommand()) m_arguments = m_command->arguments;
    m_clock.start();
    // A command runs in the program's current folder, as its relative paths
    // expect; an export in its private folder, where the overlay file is.
    m_runner = new TRunConsoleAndCaptureThread(
        0, m_program, m_arguments, [this](TRunConsoleAndCaptureThread*, int) { OnComplete(); },
        [this](TRunConsoleAndCaptureThread*, int, const QByteArray& piece) { OnData(piece); }, nullptr, this,
        m_folder ? m_folder->path() : QString());
}

void TEvidenceJob::Cancel()
{
    if (m_done) return;
    if (m_runner) {
        delete m_runner.data();
        m_runner = nullptr;
    }
    if (RemovesPartialOutput()) RemoveOutput();
    Finish(false, QStringLiteral("cancelled"));
}

void TEvidenceJob::OnData(const QByteArray& piece)
{
    if (IsCommand()) return;  // no progress lines: the range is not known here
    m_progress.Feed(piece);
    const double duration = Duration();
    const double fraction = duration > 0 ? std::clamp(m_progress.Seconds() / duration, 0.0, 1.0) : 0.0;
    const double elapsed = m_clock.elapsed() / 1000.0;
    const double left = fraction > 0.01 ? elapsed * (1 - fraction) / fraction : -1;
    emit progress(fraction, left);
}

void TEvidenceJob::OnComplete()
{
    TRunConsoleAndCaptureThread* runner = m_runner;
    m_runner = nullptr;
    if (!runner) return;
    m_toolOutput = runner->AllOutput();
    m_toolError = runner->ErrorText();
    const QFileInfo output(m_options.output);
    bool ok = runner->Succeeded() && !ToolReportsCutOutput(m_toolOutput) && output.isFile() && output.size() > 0;
    QString error, cut;
    // The tool ends well also when its source could not be read to the end (a
    // card pulled, a file cut short): the clip is whole only when its pictures
    // cover the range asked for, within a picture.
    if (ok && (!IsCommand() || m_command->coverSeconds > 0)) {
        const double asked = IsCommand() ? m_command->coverSeconds : Duration();
        TWrittenVideo written;
        QString why;
        if (!ReadWrittenVideo(m_options.output, &written, &why)) {
            ok = false;
            cut = QStringLiteral("the written clip cannot be read: %1").arg(why);
        } else {
            const double frame = written.frameSeconds > 0 ? written.frameSeconds
                                 : m_source.frontFps > 0  ? 1.0 / m_source.frontFps
                                                          : 1.0 / 30;
            if (written.seconds + 1.5 * frame < asked) {
                ok = false;
                cut = QStringLiteral("the clip holds %1 s of the %2 s asked for: the recording could not be "
                                     "read to the end of the range")
                          .arg(written.seconds, 0, 'f', 2)
                          .arg(asked, 0, 'f', 2);
            }
        }
    }
    if (!ok && IsCommand()) {
        // The line that tells why; the whole output stays in ToolOutput.
        error = !cut.isEmpty() ? cut : !m_toolError.isEmpty() ? m_toolError : LastMeaningfulLine(m_toolOutput);
        if (error.isEmpty()) error = QStringLiteral("exit code %1").arg(runner->ExitCode());
        // What a failed run wrote is no clip (a full disk cuts it anywhere): the
        // file goes, and of an image sequence the pictures cut short.
        if (RemovesPartialOutput()) RemoveOutput();
        else RemoveCutImages(m_options.output);
    } else if (!ok) {
        error = m_toolError;
        const QString out = QString::fromLocal8Bit(m_toolOutput);
        // The tool's own error lines, without the progress blocks.
        QStringList lines;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.contains(QLatin1Char('='))) lines << line.trimmed();
        if (!lines.isEmpty()) error = lines.join(QLatin1Char('\n'));
        if (!cut.isEmpty()) error = cut;
        if (error.isEmpty()) error = QStringLiteral("exit code %1").arg(runner->ExitCode());
        RemoveOutput();
    } else if (!IsCommand() && m_options.gpxBeside) {
        if (!WriteRangeGpx(m_options.output, m_parts)) {
            Finish(false, QStringLiteral("GPX file"));
            return;
        }
    }
    m_shortfall = cut;
    if (ok) emit progress(1.0, 0.0);
    Finish(ok, error);
}

void TEvidenceJob::Finish(bool succeeded, const QString& error)
{
    if (m_done) return;
    m_done = true;
    m_succeeded = succeeded;
    m_error = error;
    m_folder.reset();
    emit finished(succeeded);
}

bool WriteRangeGpx(const QString& output, const std::vector<TEvidencePart>& parts)
{
    if (parts.empty()) return false;
    TFileData range;
    range.arrGPSDATA = FixesOfParts(parts);
    TTelemetryReport report;
    report.file = DisplayName(parts.front().source.frontFile).toStdString();  // a text in the file
    report.rec = &range;
    const QFileInfo info(output);
    QFile file(info.dir().filePath(info.completeBaseName() + ".gpx"));
    const QByteArray text = QByteArray::fromStdString(TelemetryGpx(report));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void TEvidenceQueue::Add(TEvidenceJob* job)
{
    job->setParent(this);
    m_jobs << job;
    connect(job, &TEvidenceJob::progress, this,
            [this, job](double fraction, double left) { emit jobProgress(job, fraction, left); });
    connect(job, &TEvidenceJob::finished, this, [this, job](bool ok) { OnFinished(job, ok); });
    StartNext();
}

void TEvidenceQueue::Cancel(TEvidenceJob* job)
{
    if (m_jobs.contains(job)) job->Cancel();
}

void TEvidenceQueue::Discard(TEvidenceJob* job)
{
    if (!m_jobs.removeOne(job)) return;
    const bool wasRunning = job == m_running;
    job->disconnect(this);
    delete job;
    if (wasRunning) {
        m_running = nullptr;
        StartNextLater();
    }
}

void TEvidenceQueue::StartNext()
{
    if (m_running || m_jobs.isEmpty()) return;
    m_running = m_jobs.first();
    emit jobStarted(m_running);
    m_running->Start();
}

void TEvidenceQueue::StartNextLater()
{
    QMetaObject::invokeMethod(this, &TEvidenceQueue::StartNext, Qt::QueuedConnection);
}

void TEvidenceQueue::OnFinished(TEvidenceJob* job, bool succeeded)
{
    m_jobs.removeOne(job);
    if (job == m_running) {
        m_running = nullptr;
        StartNextLater();
    }
    emit jobFinished(job, succeeded);
    job->deleteLater();
}

TEvidenceQueue& WindowExportQueue(QObject* window)
{
    static const char* const kName = "vistrakExportQueue";
    if (auto* queue = window->findChild<TEvidenceQueue*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return *queue;
    auto* queue = new TEvidenceQueue(window);
    queue->setObjectName(QLatin1String(kName));
    return *queue;
}

}  // namespace vistrak
