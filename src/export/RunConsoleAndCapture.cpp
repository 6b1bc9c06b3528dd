/*
 * Runs one child process and turns QProcess signals into the runner's callbacks. The constructor
 * connects the signals and calls Execute; ReadPieces then gathers output while the child runs. A
 * normal end, a crash, a failed start and an empty program all lead to Finish, which raises the
 * closing callbacks once and schedules the runner's deletion.
 */
#include "RunConsoleAndCapture.h"

#include "ChildProcess.h"

#include <QMetaObject>

namespace vistrak {

QByteArray CollapseCrPairs(QByteArray piece) { return piece.replace("\r\r", "\r"); }

TRunConsoleAndCaptureThread::TRunConsoleAndCaptureThread(
    int InternalNumber_, QString CommandLine_, QStringList Parameters_,
    TSpecificInstanceThreadComplete SpecificInstanceThreadComplete_, TSpecificInstanceThreadData CurrentDataEvent_,
    TSpecificInstanceThreadData AllDataEvent_, QObject* parent, const QString& WorkingDirectory_)
    : QObject(parent),
      InternalNumber(InternalNumber_),
      CommandLine(std::move(CommandLine_)),
      Parameters(std::move(Parameters_)),
      fSpecificInstanceThreadComplete(std::move(SpecificInstanceThreadComplete_)),
      fCurrentDataEvent(std::move(CurrentDataEvent_)),
      fAllDataEvent(std::move(AllDataEvent_))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    EndWithParent(m_process);  // a tool does not go on working for a program that was killed
    if (!WorkingDirectory_.isEmpty()) m_process.setWorkingDirectory(WorkingDirectory_);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TRunConsoleAndCaptureThread::ReadPieces);
    connect(&m_process, &QProcess::finished, this, &TRunConsoleAndCaptureThread::OnFinished);
    // Queued, so that a start failure never reports before the creator has
    // registered the runner.
    connect(&m_process, &QProcess::errorOccurred, this, &TRunConsoleAndCaptureThread::OnError, Qt::QueuedConnection);
    Execute();
}

TRunConsoleAndCaptureThread::~TRunConsoleAndCaptureThread()
{
    // Disconnected first, because kill and waitForFinished would otherwise let finished() run the
    // owner's callbacks during destruction.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TRunConsoleAndCaptureThread::Succeeded() const
{
    return m_started && m_finished && m_exitStatus == QProcess::NormalExit && m_exitCode == 0;
}

void TRunConsoleAndCaptureThread::Execute()
{
    QString program = CommandLine;
    QStringList arguments = Parameters;
    // With an empty CommandLine and the parameters "ffmpeg", "-i", "a.mp4", ffmpeg becomes the
    // program and two arguments remain. Only the local copies change.
    if (program.isEmpty() && !arguments.isEmpty()) program = arguments.takeFirst();
    for (QString& argument : arguments) argument = m_standIns.For(argument);
    if (program.isEmpty()) {
        // Queued because Execute runs inside the constructor: a direct call would raise the
        // completion callback before the creator holds the pointer.
        QMetaObject::invokeMethod(this, &TRunConsoleAndCaptureThread::Finish, Qt::QueuedConnection);
        return;
    }
    m_started = true;  // cleared again by a start failure
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

void TRunConsoleAndCaptureThread::ReadPieces()
{
    while (m_process.bytesAvailable() > 0) {
        Data = CollapseCrPairs(m_process.readAllStandardOutput());
        AllData += Data;
        if (fCurrentDataEvent) fCurrentDataEvent(this, InternalNumber, Data);
    }
}

void TRunConsoleAndCaptureThread::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    ReadPieces();  // what the child wrote just before it ended
    m_exitCode = exitCode;
    m_exitStatus = status;
    if (status != QProcess::NormalExit) m_errorText = m_process.errorString();
    Finish();
}

void TRunConsoleAndCaptureThread::OnError(QProcess::ProcessError error)
{
    // Any other error is followed by finished().
    if (error != QProcess::FailedToStart) return;
    // Execute set this before the start was known to work. QProcess sends no finished() after
    // FailedToStart, so this slot has to call Finish itself.
    m_started = false;
    m_errorText = m_process.errorString();
    Finish();
}

void TRunConsoleAndCaptureThread::Finish()
{
    if (m_finished) return;
    // Set before the callbacks run, so that Finished() and Succeeded() already give the final
    // outcome inside them.
    m_finished = true;
    if (!AllData.isEmpty() && fAllDataEvent) fAllDataEvent(this, InternalNumber, AllData);
    if (fSpecificInstanceThreadComplete) fSpecificInstanceThreadComplete(this, InternalNumber);
    // Not a plain delete: the runner is still inside its own method here, and the completion
    // callback may have left calls on the stack that use it.
    deleteLater();
}

}  // namespace vistrak
