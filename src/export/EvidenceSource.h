#pragma once
// Reading what an evidence export needs to know of a recording: its files,
// video streams, picture sizes and length (with libavformat), and its
// telemetry (with the reader its extension selects).
#include "EvidenceOptions.h"

#include <QString>

#include <utility>
#include <vector>

namespace vistrak {

// The files of a recording set's other channels (interior, sides).
using TOtherChannelFiles = std::vector<std::pair<TChannelName, QString>>;

// The source of the recording whose front file is frontFile. rearFile is the
// rear file of an MP4 pair, empty for a file that holds both channels (its
// second video stream is the rear); others, the set's other channels' files
// (one that cannot be read is left out). False with a reason in *error when
// the front file cannot be read or holds no video.
bool ProbeEvidenceSource(const QString& frontFile, const QString& rearFile, TEvidenceSource* source, QString* error,
                         const TOtherChannelFiles& others = {});

// Splits the seconds [from, to) counted from the start of recordings[0] (the
// recordings after it, those that follow it in its trip, go on at their
// lengths; to < 0: the first one's end) into one part for each recording the
// range touches, in order, their fixes read. False with a reason when the
// range is empty or ends after the last recording's end by more than a frame
// (less is its end).
bool SplitEvidenceRange(const std::vector<TEvidenceSource>& recordings, double from, double to,
                        std::vector<TEvidencePart>* parts, QString* error);

// Why the parts cannot give the channels the options ask for ("the recording
// has no rear channel", "NAME has no interior channel"); empty when they can.
QString MissingChannel(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options);

// The fixes shown in each part's share of its recording (CopyTelemetryRange),
// in order: the fixes of a range over one or more recordings.
std::vector<TGPSDATA> FixesOfParts(const std::vector<TEvidencePart>& parts);

// The GPS fixes of a recording; empty when it has none or cannot be read.
std::vector<TGPSDATA> ReadRecordingGps(const QString& frontFile);

// The recording's telemetry (fixes and G-sensor samples) into rec; what could
// not be read stays empty.
struct TFileData;
void ReadRecordingTelemetry(const QString& frontFile, TFileData& rec);

}  // namespace vistrak
