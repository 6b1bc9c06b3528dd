#pragma once
// What the evidence commands (export, report) share: finding the rear file of
// a recording and running a job to its end with its progress on a terminal.
#include <QString>

namespace vistrak {
class TEvidenceJob;
}

namespace vistrak::cli {

// The rear file of an MP4 pair by the camera's naming rule (or another camera's,
// for a front named by another layout), unless given.
QString RearFileOf(const QString& file, const QString& given);

// Runs the job to its end, its progress on stderr when that is a terminal.
// Prints the file made and returns 0, or prints "COMMAND: reason" and returns 1.
int RunEvidenceJob(const char* command, TEvidenceJob& job);

} // namespace vistrak::cli
