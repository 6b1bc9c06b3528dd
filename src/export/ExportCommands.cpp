/*
 * Builds the ffmpeg argument lists for clips and still images, derives file names from paths and
 * reads the reason of a failure out of the tool's output. The image pattern, the image name and
 * the removal of cut images must agree on the same numbered ending, or the clean-up would miss
 * files. The functions keep no state, and only the clean-up touches the disk.
 */
#include "ExportCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vistrak {

namespace {

// The image writer reads its output name as a printf-like pattern, so "50%" has to be passed as
// "50%%".
QString EscapePattern(QString text) { return text.replace(QLatin1Char('%'), QLatin1String("%%")); }

QString FileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace

// "copy" keeps the coded stream without encoding it again; "-y" overwrites an existing output
// instead of waiting for an answer.
QStringList ClipArguments(const QString& input, const QString& stream, const QString& output)
{
    return {"-i", input, "-map", stream, "-c", "copy", output, "-y"};
}

QStringList ImageArguments(const QString& input, const QString& stream, const QString& folder, const QString& prefix,
                           const QString& base)
{
    // The prefix goes in unescaped, so it must not contain "%".
    const QString pattern = EscapePattern(folder) + "/" + prefix + EscapePattern(base) + "_%03d.jpg";
    return {"-i", input,    "-map",    stream, "-ss",     "1",     "-t",    "60",
            "-f", "image2", "-qscale", "0",    "-vcodec", "mjpeg", pattern, "-y"};
}

// This is the name on disk, so "%" stays single here; only the number is formatted. Prefix
// "REAR_", base "X" and n = 7 end in "REAR_X_007.jpg".
QString ImageFileName(const QString& folder, const QString& prefix, const QString& base, int n)
{
    return folder + "/" + prefix + base + QString::asprintf("_%03d.jpg", n);
}

void RemoveCutImages(const QString& first)
{
    const QString suffix = QStringLiteral("001.jpg");
    if (!first.endsWith(suffix)) return;
    const QString stem = first.left(first.size() - suffix.size());
    // The walk ends at the first number that is missing or cannot be opened; removing a cut image
    // does not end it.
    for (int n = 1;; ++n) {
        const QString path = stem + QString::asprintf("%03d.jpg", n);
        QFile image(path);
        if (!QFileInfo(path).isFile() || !image.open(QIODevice::ReadOnly)) return;
        // A JPEG picture starts with its SOI marker and ends with its EOI marker.
        const QByteArray head = image.read(2);
        // The minimum of 4 bytes keeps the two markers from overlapping.
        const bool whole = head == "\xFF\xD8" && image.size() >= 4 && image.seek(image.size() - 2) &&
                           image.read(2) == "\xFF\xD9";
        // Closed before the removal because Windows can refuse to delete an open file.
        image.close();
        if (!whole) QFile::remove(path);
    }
}

QString ImageBaseName(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

// Cuts at the last dot, whereas ImageBaseName cuts at the first: "X.Y.AVI" gives ".AVI" here and
// "X" there, so the two need not add up to the whole name.
QString FileExtension(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString FolderWithSeparator(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString LastOutputLines(const QByteArray& output, int count)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    QStringList tail;
    // Going backwards, only lines with text count towards the limit, and prepending restores their
    // order.
    for (qsizetype i = lines.size() - 1; i >= 0 && tail.size() < count; --i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty()) tail.prepend(line);
    }
    return tail.join(QLatin1Char('\n'));
}

bool ToolReportsCutOutput(const QByteArray& output)
{
    // Progress lines end in a carriage return, and the error follows on the same line.
    for (const QByteArray& line : QByteArray(output).replace('\r', '\n').split('\n')) {
        // The match is at the line's start, which is why carriage returns were turned into line
        // ends first.
        const QByteArray text = line.trimmed();
        if (text.startsWith("Error writing trailer of ") || text.startsWith("Error closing file ")) return true;
    }
    return false;
}

// Searches from the end, so "No space left" followed by "Conversion failed!" gives "No space
// left".
QString LastMeaningfulLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("frame=")) || line.startsWith(QLatin1String("size=")) ||
            line == QLatin1String("Conversion failed!") || line.startsWith(QLatin1String("To ignore this")) ||
            line.startsWith(QLatin1String("Last message repeated")) ||
            (line.startsWith(QLatin1String("video:")) && line.contains(QLatin1String("muxing overhead"))))
            continue;
        return line;
    }
    return {};
}

}  // namespace vistrak
