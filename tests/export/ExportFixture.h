#pragma once
// Recordings made with the ffmpeg tool, a scratch program folder, and small
// process helpers for the export tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vistrak::test {

// Front channel 320x240, rear channel 160x120 (easy to tell apart).
inline constexpr int kFrontWidth = 320;
inline constexpr int kRearWidth = 160;

// Runs a program to its end; returns its standard output (stderr dropped).
QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

// Writes a camera-like AVI: video (front), audio, video (rear); 3 s at 10 fps.
bool MakeTwoChannelAvi(const QString& path);
// Writes a one-channel MP4 (video only) of the given width, 3 s at 10 fps.
bool MakeMp4(const QString& path, int width);

struct StreamFacts {
    QString codec;
    int width = 0;
    int height = 0;
    int packets = 0;
    QStringList packetHashes;  // per packet, in order
    bool operator==(const StreamFacts&) const = default;
};
// Facts of one stream ("0:0", "0:2", ...) of a file, from ffprobe/ffmpeg.
StreamFacts ProbeStream(const QString& file, const QString& stream);
// Number of streams in a file.
int StreamCount(const QString& file);

// Every file below a folder, as paths relative to it, sorted.
QStringList FilesBelow(const QString& folder);

} // namespace vistrak::test
