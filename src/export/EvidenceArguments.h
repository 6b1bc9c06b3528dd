#pragma once
// The ffmpeg tool's argument list of an evidence export, the overlay's
// subtitle text made from the telemetry, and the reading of the tool's
// machine-readable progress. Nothing here runs anything.
#include "EvidenceOptions.h"
#include "SpeedUnits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vistrak {

// File name of the overlay's subtitle file. The tool runs with the job's
// private folder as its current folder and finds the file there by this bare
// name, so the name needs no quoting inside the filter graph.
inline constexpr const char* kOverlayFileName = "overlay.srt";

// The overlay text of GPS fix `fix`: the values the overlay asks for, one a
// line. Empty when there is no such fix.
QString OverlayText(const std::vector<TGPSDATA>& gps, int fix, const TEvidenceOverlay& overlay);

// SubRip text of the overlay for seconds [from, to) of the recording, its cue
// times counted from the export's start: one cue a fix, over the time the
// window's readout shows that fix (FixIndexAt: fix 0 up to 1.5 s, fix k from
// k + 0.5 s to k + 1.5 s), so the picture and its values stay as they were on
// screen.
QString OverlaySubtitles(const std::vector<TGPSDATA>& gps, double from, double to, const TEvidenceOverlay& overlay);

// The same over a range that runs through several recordings of a trip, one
// part each, its cue times going on from part to part.
QString OverlaySubtitles(const std::vector<TEvidencePart>& parts, const TEvidenceOverlay& overlay);

// The filter graph of a re-encode, ending in the pad [v]; inputs 0 (front or
// the one channel) and 1 (rear, with Both).
QString EvidenceFilterGraph(const TEvidenceSource& source, const TEvidenceOptions& options);

// Size of the exported picture.
QSize EvidenceOutputSize(const TEvidenceSource& source, const TEvidenceOptions& options);

// The whole argument list for the tool. Input and output paths should be
// absolute (the tool's current folder is the job's folder); with an overlay
// the subtitle file kOverlayFileName must be in that folder.
QStringList EvidenceArguments(const TEvidenceSource& source, const TEvidenceOptions& options);

// The argument list of a range over several recordings of a trip, in order
// (one part: the one recording's list with the part's range): the parts are
// joined into one clip, always re-encoded. Each part's file names an input;
// with both channels its rear file too.
QStringList EvidenceArguments(const std::vector<TEvidencePart>& parts, const TEvidenceOptions& options);
// The sum of the parts' lengths (seconds).
double EvidenceDuration(const std::vector<TEvidencePart>& parts);

// True for a sound codec that goes into the MP4 file as it is (copied); the
// sound of another codec is encoded to AAC.
bool SoundFitsMp4(const QString& codec);

// The range's length in seconds (the recording's end when options.to < 0).
double EvidenceDuration(const TEvidenceSource& source, const TEvidenceOptions& options);

// Reads the `-progress` output: key=value lines. Feed it the pieces as they
// come (they may split lines); it keeps the latest time written.
class TProgressReader {
public:
    void Feed(const QByteArray& piece);
    double Seconds() const { return m_seconds; }  // out_time of the latest block
    bool Ended() const { return m_ended; }        // "progress=end" seen
private:
    QByteArray m_partial;
    double m_seconds = 0;
    bool m_ended = false;
};

// Speed in a unit, as the speed readout shows it: a stored speed of 300 km/h or
// more counts as 0; mi/h and knots rounded to the nearest, halves to even.
int SpeedInUnit(int kmh, int unit);
// "yyyy-MM-dd hh:nn:ss" of a fix; empty when its record carries no time.
QString FixDateTimeText(const TGPSDATA& g);

}  // namespace vistrak
