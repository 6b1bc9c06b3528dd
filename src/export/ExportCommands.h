#pragma once
// Argument lists of the ffmpeg tool for saving one channel as a clip and for
// extracting still images, and the small naming rules around them. Every path
// is one argument of its own; nothing here is ever passed to a shell.
#include <QString>
#include <QStringList>

namespace vistrak {

// Stream selectors: the front channel is the file's stream 0; the rear channel of
// a file with two video streams is its second video stream (stream 2 after the
// sound, stream 1 in a file without sound); the rear file of an MP4 pair holds it
// as stream 0.
inline constexpr const char* kFrontStream = "0:0";
inline constexpr const char* kRearStream = "0:v:1";

// -i INPUT -map STREAM -c copy OUTPUT -y
QStringList ClipArguments(const QString& input, const QString& stream, const QString& output);

// -i INPUT -map STREAM -ss 1 -t 60 -f image2 -qscale 0 -vcodec mjpeg
//    FOLDER/PREFIX<base>_%03d.jpg -y
// prefix is "FRONT_" or "REAR_". A "%" in the folder or the base name is
// doubled so the image writer takes it literally.
QStringList ImageArguments(const QString& input, const QString& stream, const QString& folder, const QString& prefix,
                           const QString& base);

// Name of the n-th image (from 1) that ImageArguments makes.
QString ImageFileName(const QString& folder, const QString& prefix, const QString& base, int n);
// After a failed image extraction whose first image is `first` (an ImageFileName):
// removes the images of the sequence that are not whole pictures (the tool was
// cut off while writing them); the whole ones stay.
void RemoveCutImages(const QString& first);

// The file name part of a path up to, not including, its first "."; empty when
// the name has no ".". "/rec/X.Y.AVI" gives "X".
QString ImageBaseName(const QString& path);

// The extension of a path's file name with its dot and letter case ("X.AVI"
// gives ".AVI"); empty without one.
QString FileExtension(const QString& path);

// The folder part of a path with its trailing "/".
QString FolderWithSeparator(const QString& path);

// The last lines of a tool's output (CR and LF both end a line; empty lines
// are skipped), joined with "\n".
QString LastOutputLines(const QByteArray& output, int count);

// Whether the tool's output tells that the end of a file could not be written (a
// full disk, a file too large for its file system): the tool still ends with exit
// code 0 then, though the file is cut and unplayable.
bool ToolReportsCutOutput(const QByteArray& output);

// The line of a tool's output that tells why it failed: the last line that is
// neither a progress line ("frame=", "size="), nor the tool's closing
// statistics ("video:... muxing overhead") or "Conversion failed!", nor a note
// ("Last message repeated") or a hint on how to go on ("To ignore this, ...").
// Empty when no line is left.
QString LastMeaningfulLine(const QByteArray& output);

}  // namespace vistrak
