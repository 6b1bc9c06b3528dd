#pragma once
// Probing the export's results with ffprobe/ffmpeg, and small process helpers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

namespace vistrak::test {

// Runs a program to its end; returns its standard output (stderr dropped).
QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

struct StreamFacts {
    QString codec;
    int width = 0;
    int height = 0;
    int packets = 0;
    QStringList packetHashes;  // per packet, in order: size and MD5 of its bytes
    QStringList frameHashes;   // per decoded picture, in order: MD5 of its pixels
    bool operator==(const StreamFacts&) const = default;
};
// Same codec, size, packet count and decoded pictures; the packet bytes may
// differ where a container stores the codec's units in its own framing.
bool SamePictures(const StreamFacts& a, const StreamFacts& b);
// Test failure output.
void PrintTo(const StreamFacts& f, std::ostream* os);
// Facts of one stream ("0:0", "0:2", ...) of a file, from ffprobe/ffmpeg.
StreamFacts ProbeStream(const QString& file, const QString& stream);
// Number of streams in a file.
int StreamCount(const QString& file);

// Every file below a folder, as paths relative to it, sorted.
QStringList FilesBelow(const QString& folder);

}  // namespace vistrak::test
