#pragma once
// Names the program makes for files it writes (clips, stills, telemetry): they
// start with the recording's own name, which may be as long as the file system
// allows, so the part taken from it is shortened until the whole name fits.
#include <QString>

namespace vistrak {

// The longest name one folder entry may have on the file systems the program
// writes to (bytes of UTF-8).
inline constexpr int kFileNameMaxBytes = 255;
// Kept free at the end of a made name for a number that tells it from an
// earlier file of the same name ("_2" ... "_9999").
inline constexpr int kFileNameNumberBytes = 5;

// The longest start of `text` (whole characters) whose UTF-8 takes at most
// `maxBytes` bytes.
QString FitToBytes(const QString& text, int maxBytes);

// `stem` + `tail`, with the stem shortened so that the name (and a number
// added later) fits in one folder entry; the tail (a time, a channel, the
// extension) is kept whole.
QString MadeFileName(const QString& stem, const QString& tail);

}  // namespace vistrak
