#pragma once
// One evidence export running the ffmpeg tool in the background, and the queue
// that runs such exports one after the other. Everything happens on the thread
// that made them (the window's, or the console's event loop): the tool is a
// child process watched by the event loop, so the window stays usable.
#include "EvidenceArguments.h"
#include "EvidenceOptions.h"
#include "RunConsoleAndCapture.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vistrak {



class TEvidenceJob : public QObject {
    Q_OBJECT
public:
    // gps: the recording's fixes, for the overlay and the GPX beside the file.
    TEvidenceJob(QString program, TEvidenceSource source, TEvidenceOptions options, std::vector<TGPSDATA> gps,
                 QObject* parent = nullptr);
    ~TEvidenceJob() override;

    const TEvidenceOptions& Options() const { return m_options; }
    const TEvidenceSource& Source() const { return m_source; }
    bool Running() const { return m_runner != nullptr; }
    bool Done() const { return m_done; }
    bool Succeeded() const { return m_succeeded; }
    QString ErrorText() const { return m_error; }
    // The tool's argument list once started.
    QStringList Arguments() const { return m_arguments; }

    // Starts the tool. Emits finished (later, from the event loop) also when
    // nothing could be started.
    void Start();
    // Stops the tool and removes the partial file; finished(false) follows at once.
    void Cancel();

signals:
    // fraction 0..1 of the range written, and the estimated seconds left (< 0: unknown yet).
    void progress(double fraction, double secondsLeft);
    void finished(bool succeeded);

private:
    void OnData(const QByteArray& piece);
    void OnComplete();
    void Finish(bool succeeded, const QString& error);

    QString m_program;
    TEvidenceSource m_source;
    TEvidenceOptions m_options;
    std::vector<TGPSDATA> m_gps;
    QStringList m_arguments;
    std::unique_ptr<QTemporaryDir> m_folder;
    QPointer<TRunConsoleAndCaptureThread> m_runner;
    TProgressReader m_progress;
    QElapsedTimer m_clock;
    bool m_done = false;
    bool m_succeeded = false;
    QString m_error;
};

// Exports wait in line and run one at a time (the machine's cores go to the
// encoder of the running one).
class TEvidenceQueue : public QObject {
    Q_OBJECT
public:
    explicit TEvidenceQueue(QObject* parent = nullptr) : QObject(parent) {}
    // Takes the job (reparented to the queue); it starts when those before it are done.
    void Add(TEvidenceJob* job);
    // Cancels a waiting or running job; it is removed from the queue.
    void Cancel(TEvidenceJob* job);
    // Jobs not yet done, the running one first.
    QList<TEvidenceJob*> Pending() const { return m_jobs; }

signals:
    void jobStarted(TEvidenceJob* job);
    void jobProgress(TEvidenceJob* job, double fraction, double secondsLeft);
    // The job is deleted later (deleteLater) after this signal.
    void jobFinished(TEvidenceJob* job, bool succeeded);

private:
    void StartNext();
    void OnFinished(TEvidenceJob* job, bool succeeded);

    QList<TEvidenceJob*> m_jobs;
};

// Writes <output with .gpx instead of its extension> holding the fixes of
// [from, to); false when it cannot be written.
bool WriteRangeGpx(const QString& output, const QString& recording, const std::vector<TGPSDATA>& gps, double from,
                   double to);

} // namespace vistrak
