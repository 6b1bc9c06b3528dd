#include "ExportFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace vistrak::test {

QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

namespace {

bool RunFfmpeg(const QStringList& arguments)
{
    int code = -1;
    RunTool("ffmpeg", QStringList{"-v", "error", "-nostdin"} + arguments + QStringList{"-y"}, &code);
    return code == 0;
}

} // namespace

bool MakeTwoChannelAvi(const QString& path)
{
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=3",
                      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=3",
                      "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=3",
                      "-map", "0:v", "-map", "1:a", "-map", "2:v",
                      "-c:v", "mjpeg", "-q:v", "8", "-c:a", "pcm_s16le", path});
}

bool MakeMp4(const QString& path, int width)
{
    const QString size = QString("%1x%2").arg(width).arg(width * 3 / 4);
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=10:duration=3",
                      "-c:v", "mpeg4", "-q:v", "8", path});
}

StreamFacts ProbeStream(const QString& file, const QString& stream)
{
    StreamFacts f;
    const QString index = stream.section(':', 1);
    const QStringList info =
        QString::fromUtf8(RunTool("ffprobe", {"-v", "error", "-select_streams", index,
                                              "-count_packets", "-show_entries",
                                              "stream=codec_name,width,height,nb_read_packets",
                                              "-of", "default=nw=1", file}))
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& line : info) {
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "codec_name") f.codec = value;
        if (key == "width") f.width = value.toInt();
        if (key == "height") f.height = value.toInt();
        if (key == "nb_read_packets") f.packets = value.toInt();
    }
    // One line per packet: "stream, dts, pts, duration, size, hash"; keep size and hash.
    const QStringList md5 =
        QString::fromUtf8(RunTool("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-map", stream,
                                             "-c", "copy", "-f", "framemd5", "-"}))
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& line : md5) {
        if (line.startsWith('#')) continue;
        const QStringList cols = line.split(',');
        if (cols.size() >= 6) f.packetHashes << cols[4].trimmed() + "/" + cols[5].trimmed();
    }
    return f;
}

int StreamCount(const QString& file)
{
    return QString::fromUtf8(RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=index",
                                                 "-of", "csv=p=0", file}))
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace vistrak::test
