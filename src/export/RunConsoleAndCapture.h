#pragma once
// Runs one console program as a child process and reports its output.
//
// The child is started with an argument list (no shell, so an argument reaches
// the program as one piece whatever characters it holds), with standard output
// and standard error merged into one channel and standard input at the null
// device. The process is watched by the event loop of the thread that made the
// runner (the window thread), so there is no polling and every event runs on
// that thread, one after the other:
//   - the current-data event for each piece of output as it arrives,
//   - the whole-output event once the child has ended, when it wrote anything,
//   - the completion event, always, also when no child could be started.
// Each piece is cleaned by itself: every CR CR pair becomes one CR.
// An argument that is a path with bytes that are not UTF-8 (PathBytes.h)
// reaches the child as a plain-named link to that file, as QProcess could not
// pass the bytes themselves.
// After its completion event the runner deletes itself (deleteLater).
#include "PathBytes.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace vistrak {

class TRunConsoleAndCaptureThread;

using TSpecificInstanceThreadComplete = std::function<void(TRunConsoleAndCaptureThread* Sender, int InternalNumber)>;
using TSpecificInstanceThreadData =
    std::function<void(TRunConsoleAndCaptureThread* Sender, int InternalNumber, const QByteArray& Data)>;

// Replaces every CR CR pair of one output piece by a single CR, scanning left
// to right without overlap ("\r\r\r" gives "\r\r").
QByteArray CollapseCrPairs(QByteArray piece);

class TRunConsoleAndCaptureThread : public QObject {
    Q_OBJECT
public:
    // Starts at once. CommandLine is the program; Parameters its arguments.
    // With an empty CommandLine the first parameter is the program; with both
    // empty no child is started and only the completion event follows.
    // WorkingDirectory_, when not empty, is the child's current folder.
    TRunConsoleAndCaptureThread(int InternalNumber_, QString CommandLine_, QStringList Parameters_,
                                TSpecificInstanceThreadComplete SpecificInstanceThreadComplete_,
                                TSpecificInstanceThreadData CurrentDataEvent_,
                                TSpecificInstanceThreadData AllDataEvent_, QObject* parent = nullptr,
                                const QString& WorkingDirectory_ = QString());
    // Stops a child that still runs, without raising any event.
    ~TRunConsoleAndCaptureThread() override;

    const int InternalNumber;
    const QString CommandLine;
    const QStringList Parameters;

    // The piece read last (after clean-up) and all pieces of this run.
    const QByteArray& LastData() const { return Data; }
    const QByteArray& AllOutput() const { return AllData; }

    // Outcome, meaningful from the whole-output event on.
    bool Started() const { return m_started; }
    bool Finished() const { return m_finished; }
    // True when the child ran to its end by itself with exit code 0.
    bool Succeeded() const;
    int ExitCode() const { return m_exitCode; }
    // The tool's process id while it runs; 0 otherwise.
    qint64 ProcessId() const { return m_process.processId(); }
    // Why the child could not be started or did not end by itself; empty otherwise.
    QString ErrorText() const { return m_errorText; }

private:
    void Execute();
    void ReadPieces();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnError(QProcess::ProcessError error);
    void Finish();

    QByteArray Data;
    QByteArray AllData;
    TSpecificInstanceThreadComplete fSpecificInstanceThreadComplete;
    TSpecificInstanceThreadData fCurrentDataEvent;
    TSpecificInstanceThreadData fAllDataEvent;

    QProcess m_process;
    TPathStandIns m_standIns;  // before the child starts; gone after it has ended
    bool m_started = false;
    bool m_finished = false;
    int m_exitCode = -1;
    QProcess::ExitStatus m_exitStatus = QProcess::CrashExit;
    QString m_errorText;
};

}  // namespace vistrak
