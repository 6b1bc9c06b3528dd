/*
 * Runs ffprobe and ffmpeg as child processes and turns their text output into values that tests
 * can compare. The probing functions all go through RunTool and parse the text it returns.
 * ProbeStream joins one ffprobe call, for codec, size and packet count, with two FrameMd5 passes,
 * one over the stored packets and one over the decoded pictures. FilesBelow starts no tool and
 * walks the folder itself.
 */
#include "ExportFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace vistrak::test {

QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess p;
    // A tool that reads standard input meets its end at once instead of waiting for bytes that
    // never come.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(120000);
    // A crashed tool has no meaningful exit code, so -1 stands in for it.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

namespace {

// Size and MD5 of each packet (copied) or of each decoded picture, in order.
QStringList FrameMd5(const QString& file, const QString& stream, bool packets)
{
    QStringList args{"-v", "error", "-nostdin", "-i", file, "-map", stream};
    // Copying bypasses the decoder, so the hashes cover the stored bytes; without it they cover
    // the raw pictures.
    if (packets)
        args << "-c"
             << "copy";
    args << "-f"
         << "framemd5"
         << "-";
    QStringList out;
    // One line per frame: "stream, dts, pts, duration, size, hash".
    for (const QString& line : QString::fromUtf8(RunTool("ffmpeg", args)).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith('#')) continue;
        const QStringList cols = line.split(',');
        // The times are dropped, so equal content at another position still matches: "0, 5, 5, 1,
        // 3456, ab12" becomes "3456/ab12".
        if (cols.size() >= 6) out << cols[4].trimmed() + "/" + cols[5].trimmed();
    }
    return out;
}

}  // namespace

StreamFacts ProbeStream(const QString& file, const QString& stream)
{
    StreamFacts f;
    // ffmpeg's -map takes "0:2" whole, but ffprobe has a single input and wants the part after the
    // file number, "2".
    const QString index = stream.section(':', 1);
    const QStringList info = QString::fromUtf8(
                                 RunTool("ffprobe", {"-v", "error", "-select_streams", index, "-count_packets",
                                                     "-show_entries", "stream=codec_name,width,height,nb_read_packets",
                                                     "-of", "default=nw=1", file}))
                                 .split('\n', Qt::SkipEmptyParts);
    for (const QString& line : info) {
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "codec_name") f.codec = value;
        if (key == "width") f.width = value.toInt();
        if (key == "height") f.height = value.toInt();
        if (key == "nb_read_packets") f.packets = value.toInt();
    }
    f.packetHashes = FrameMd5(file, stream, true);
    f.frameHashes = FrameMd5(file, stream, false);
    return f;
}

bool SamePictures(const StreamFacts& a, const StreamFacts& b)
{
    return a.codec == b.codec && a.width == b.width && a.height == b.height && a.packets == b.packets &&
           a.frameHashes == b.frameHashes;
}

// Asking for value(0) gives an empty string when a list has no entries, so facts of a failed probe
// can be printed too.
void PrintTo(const StreamFacts& f, std::ostream* os)
{
    *os << f.codec.toStdString() << " " << f.width << "x" << f.height << ", " << f.packets << " packets, first packet "
        << f.packetHashes.value(0).toStdString() << ", first picture " << f.frameHashes.value(0).toStdString();
}

int StreamCount(const QString& file)
{
    return QString::fromUtf8(
               RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=index", "-of", "csv=p=0", file}))
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) out << base.relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two listings comparable.
    out.sort();
    return out;
}

}  // namespace vistrak::test
