#pragma once
// One run of the ffmpeg tool in the background, and the queue that runs such
// runs one after the other. A job is either an evidence export (its argument
// list, overlay file and track beside the file made here) or a command given
// whole (a clip save or an image extraction). Everything happens on the thread
// that made them (the window's, or the console's event loop): the tool is a
// child process watched by the event loop, so the window stays usable and
// nothing waits.
#include "EvidenceArguments.h"
#include "EvidenceOptions.h"
#include "RunConsoleAndCapture.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace vistrak {

// A run of the tool given whole.
struct TToolCommand {
    QStringList arguments;
    // The file whose presence (not empty) shows success.
    QString output;
    // The output is one file that the tool writes as it goes, so a cancelled or
    // failed run leaves a part of it, which is removed. False for a run that
    // writes many files (an image sequence, output its first): a cancelled run
    // leaves them as the tool wrote them, a failed one loses the pictures it cut short.
    bool removePartial = true;
    // > 0: the pictures written must cover this many seconds (within a
    // picture), as a copy of a whole stream of that length does; a run whose
    // source could not be read to the end fails then, its output removed.
    double coverSeconds = 0;
};

class TEvidenceJob : public QObject {
    Q_OBJECT
public:
    // gps: the recording's fixes, for the overlay and the GPX beside the file.
    TEvidenceJob(QString program, TEvidenceSource source, TEvidenceOptions options, std::vector<TGPSDATA> gps,
                 QObject* parent = nullptr);
    // A range that runs through several recordings of a trip, a part each in
    // order; options.from and options.to are set from them (to counted on from
    // the first recording's start), Source() is the first part's.
    TEvidenceJob(QString program, std::vector<TEvidencePart> parts, TEvidenceOptions options,
                 QObject* parent = nullptr);
    // A command given whole: Options().output is command.output, Source() is empty.
    TEvidenceJob(QString program, TToolCommand command, QObject* parent = nullptr);
    ~TEvidenceJob() override;

    const TEvidenceOptions& Options() const { return m_options; }
    const TEvidenceSource& Source() const { return m_source; }
    // The range's parts, one a recording; a range in one recording is one part.
    const std::vector<TEvidencePart>& Parts() const { return m_parts; }
    // The range's length (seconds).
    double Duration() const { return EvidenceDuration(m_parts); }
    virtual bool Running() const { return m_runner != nullptr; }
    bool Done() const { return m_done; }
    bool Succeeded() const { return m_succeeded; }
    QString ErrorText() const { return m_error; }
    // The tool's argument list once started.
    QStringList Arguments() const { return m_arguments; }
    // The tool as it was given (a path or a bare name).
    QString Program() const { return m_program; }
    // All the tool wrote (standard output and error merged), once it has ended.
    QByteArray ToolOutput() const { return m_toolOutput; }
    // Why the tool could not be started or did not end by itself; empty otherwise.
    QString ToolError() const { return m_toolError; }
    // Why what the tool wrote falls short of what was asked (the source could
    // not be read to the end); empty otherwise.
    QString Shortfall() const { return m_shortfall; }

    // Starts the tool. Emits finished (later, from the event loop) also when
    // nothing could be started. Succeeded once the tool ended with exit code 0
    // and the output is a file that is not empty.
    virtual void Start();
    // Stops the tool and removes the partial file; finished(false) follows at
    // once, with ErrorText "cancelled".
    virtual void Cancel();

signals:
    // fraction 0..1 of the range written, and the estimated seconds left (< 0:
    // unknown yet). A command given whole reports only its end (1, 0).
    void progress(double fraction, double secondsLeft);
    void finished(bool succeeded);

protected:
    // A job of another kind that runs in the same queue (an evidence package):
    // it overrides Start, Cancel and Running and ends through Finish.
    // options.output names what it makes.
    struct TOtherKind {};
    TEvidenceJob(TOtherKind, QString program, TEvidenceSource source, TEvidenceOptions options, QObject* parent);
    // Ends the job once: sets the outcome and emits finished.
    void Finish(bool succeeded, const QString& error);

private:
    bool IsCommand() const { return m_command.has_value(); }
    bool RemovesPartialOutput() const { return !IsCommand() || m_command->removePartial; }
    void RemoveOutput() const;
    QString PrepareExport();
    void OnData(const QByteArray& piece);
    void OnComplete();

    QString m_program;
    std::optional<TToolCommand> m_command;
    TEvidenceSource m_source;
    TEvidenceOptions m_options;
    std::vector<TEvidencePart> m_parts;
    QStringList m_arguments;
    std::unique_ptr<QTemporaryDir> m_folder;
    QPointer<TRunConsoleAndCaptureThread> m_runner;
    TProgressReader m_progress;
    QElapsedTimer m_clock;
    bool m_done = false;
    bool m_succeeded = false;
    QString m_error;
    QByteArray m_toolOutput;
    QString m_toolError;
    QString m_shortfall;
};

// Jobs wait in line and run one at a time (the machine's cores go to the one
// that runs). The window's clip saves, image extractions and evidence exports
// share one queue (WindowExportQueue); each owner keeps to the jobs it added.
class TEvidenceQueue : public QObject {
    Q_OBJECT
public:
    explicit TEvidenceQueue(QObject* parent = nullptr) : QObject(parent) {}
    // Takes the job (reparented to the queue); it starts when those before it are done.
    void Add(TEvidenceJob* job);
    // Cancels a waiting or running job; it is removed from the queue.
    void Cancel(TEvidenceJob* job);
    // Removes a waiting or running job without any signal and deletes it at
    // once (a running tool is stopped and its partial file removed): for an
    // owner that goes away.
    void Discard(TEvidenceJob* job);
    // Jobs not yet done, the running one first.
    QList<TEvidenceJob*> Pending() const { return m_jobs; }

signals:
    void jobStarted(TEvidenceJob* job);
    void jobProgress(TEvidenceJob* job, double fraction, double secondsLeft);
    // The job is deleted later (deleteLater) after this signal. The next job
    // starts from the event loop after it, so a receiver that shows a modal
    // message does not hold up the line.
    void jobFinished(TEvidenceJob* job, bool succeeded);

private:
    void StartNext();
    void OnFinished(TEvidenceJob* job, bool succeeded);
    void StartNextLater();

    QList<TEvidenceJob*> m_jobs;
    TEvidenceJob* m_running = nullptr;
};

// The queue of the tool jobs started from one window, made on first use as a
// child of the window (so it outlives the window's controllers).
TEvidenceQueue& WindowExportQueue(QObject* window);

// Writes <output with .gpx instead of its extension> holding the fixes shown
// in each part's range of its recording (CopyTelemetryRange), in order;
// false when it cannot be written.
bool WriteRangeGpx(const QString& output, const std::vector<TEvidencePart>& parts);

}  // namespace vistrak
