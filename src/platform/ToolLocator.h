#pragma once
// Finding the console tools the program runs as child processes.
#include <QString>

namespace vistrak {

// The ffmpeg command-line tool: "ffmpeg" in the program's tool folder (env/ of a
// portable copy, see ProgramFolders) when that file is there, else plain "ffmpeg",
// which the process starter looks up on PATH. exePath ends with "/".
QString FFmpegToolPath(const QString& exePath);

}  // namespace vistrak
