#include "ExportCommands.h"

#include <QRegularExpression>

namespace vistrak {

namespace {

QString EscapePattern(QString text)
{
    return text.replace(QLatin1Char('%'), QLatin1String("%%"));
}

QString FileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

QStringList ClipArguments(const QString& input, const QString& stream, const QString& output)
{
    return {"-i", input, "-map", stream, "-c", "copy", output, "-y"};
}

QStringList ImageArguments(const QString& input, const QString& stream, const QString& folder,
                           const QString& prefix, const QString& base)
{
    const QString pattern =
        EscapePattern(folder) + "/" + prefix + EscapePattern(base) + "_%03d.jpg";
    return {"-i",     input,   "-map", stream,  "-ss",     "1",     "-t",
            "60",     "-f",    "image2", "-qscale", "0",   "-vcodec", "mjpeg",
            pattern,  "-y"};
}

QString ImageFileName(const QString& folder, const QString& prefix, const QString& base, int n)
{
    return folder + "/" + prefix + base + QString::asprintf("_%03d.jpg", n);
}

QString ImageBaseName(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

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
    const QStringList lines = QString::fromLocal8Bit(output).split(
        QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    QStringList tail;
    for (qsizetype i = lines.size() - 1; i >= 0 && tail.size() < count; --i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty()) tail.prepend(line);
    }
    return tail.join(QLatin1Char('\n'));
}

QString LastMeaningfulLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QRegularExpression("[\r\n]"),
                                                                   Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("frame=")) || line.startsWith(QLatin1String("size=")) ||
            line == QLatin1String("Conversion failed!") || line.startsWith(QLatin1String("To ignore this")))
            continue;
        return line;
    }
    return {};
}

} // namespace vistrak
