#pragma once
// Finding the console tools the program runs as child processes.
#include <QString>

namespace vistrak {

// The ffmpeg command-line tool: exePath + "env/ffmpeg" when that file is
// present beside the program, else plain "ffmpeg", which the process starter
// looks up on PATH. exePath ends with "/".
QString FFmpegToolPath(const QString& exePath);

} // namespace vistrak
