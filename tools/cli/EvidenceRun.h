#pragma once
// What the evidence commands (export, report) share: finding the rear file of
// a recording and running a job to its end with its progress on a terminal.
#include "EvidenceOptions.h"
#include "EvidenceSource.h"

#include <QString>

#include <vector>

namespace vistrak {
class TEvidenceJob;
}

namespace vistrak::cli {

// The rear file of an MP4 pair by the camera's naming rule (or another camera's,
// for a front named by another layout), unless given.
QString RearFileOf(const QString& file, const QString& given);

// The files of the other channels of the recording set whose front is `file`
// (interior, sides), as they are beside it.
TOtherChannelFiles OtherFilesOf(const QString& file);

// The channels of `--channels`/`--channel`: front, rear or both (*channels),
// or a list of a set's channels or "all" (*set; all: *all). A message in
// *problem otherwise.
bool ParseChannelsArgument(const QString& text, TEvidenceChannels* channels, std::vector<TChannelName>* set, bool* all,
                           QString* problem);

// The recordings a range [from, to) counted from the start of `first` (the
// recording in `file`) runs through: `first` alone when the range lies in it;
// when it passes its end, the recordings that follow it in its trip too, as
// many as the range reaches (or all there are), each probed with its rear file
// and its set's other channels.
std::vector<TEvidenceSource> RecordingsOfRange(const QString& file, const TEvidenceSource& first, double from,
                                               double to);

// Their lengths added up (seconds).
double LengthOf(const std::vector<TEvidenceSource>& recordings);

// Runs the job to its end, its progress on stderr when that is a terminal.
// Prints the file made and returns 0, or prints "COMMAND: reason" and returns 1.
int RunEvidenceJob(const char* command, TEvidenceJob& job);

}  // namespace vistrak::cli
