#pragma once
// Broken recordings for tests: what a card holds after a power cut, a worn sector or
// a copy gone wrong. Each function writes a new file from a good one made by
// MakeMediaFile (or, for the sound-only file, by the ffmpeg tool) and leaves the
// source as it is.
//
//   cut short       the header still tells the whole duration, the data stops early
//   overwritten     byte ranges of the media data replaced by random bytes; header
//                   and index intact, so the file opens and plays into the damage
//   time jump       the timestamps of the first video stream leap far ahead part of
//                   the way (as from a damaged sample table); the data is all there
//   without index   a MOV/MP4 whose movie header (the 'moov' box, written last by a
//                   camera) is missing
//   sound only      a recording with an audio stream and no video stream
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vistrak::cardgen {

// Byte range [begin, end) of the media data in a file's bytes: the payload of the
// 'mdat' box of a MOV/MP4, the 'movi' list of an AVI. False when there is none.
bool MediaDataRange(const QByteArray& file, int64_t* begin, int64_t* end);

// A copy whose media data stops after `fraction` (0..1) of it. A MOV/MP4 keeps its
// movie header at the end, which a cut would remove, so its copy is first rewritten
// by the ffmpeg tool with the movie header in front (streams copied, not coded);
// the cut then leaves the header with the whole duration and its index pointing
// past the end of the file.
bool WriteCutCopy(const QString& source, const QString& target, double fraction, QString* error = nullptr);

struct TDamageParams {
    double dFrom = 0.3;   // first damaged byte at this fraction of the media data (0..1)
    int iRanges = 12;     // number of ranges overwritten, spread over the rest
    int iMinBytes = 256;  // length of each range
    int iMaxBytes = 8192;
    uint32_t iSeed = 1;  // the same seed gives the same damage
};

// A copy with byte ranges of the media data overwritten by random bytes.
bool WriteOverwrittenCopy(const QString& source, const QString& target, const TDamageParams& params,
                          QString* error = nullptr);

// A copy whose first video stream's timestamps leap `jumpSeconds` ahead from
// `atSeconds` on; the other streams and all data stay (the ffmpeg tool copies the
// streams and moves the timestamps only).
bool WriteTimeJumpCopy(const QString& source, const QString& target, double atSeconds, double jumpSeconds,
                       QString* error = nullptr);

// A copy of a MOV/MP4 without its 'moov' box (every other top-level box kept).
bool WriteCopyWithoutIndex(const QString& source, const QString& target, QString* error = nullptr);

// A sine tone of `seconds` without any video stream, in the container the
// extension names (.mov, .mp4: AAC; .avi: PCM).
bool MakeSoundOnlyFile(const QString& path, double seconds, QString* error = nullptr);

}  // namespace vistrak::cardgen
