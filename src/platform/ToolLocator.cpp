#include "ToolLocator.h"

#include <QFileInfo>

namespace vistrak {

QString FFmpegToolPath(const QString& exePath)
{
    const QFileInfo beside(exePath + "env/ffmpeg");
    if (beside.exists() && beside.isFile()) return beside.absoluteFilePath();
    return QStringLiteral("ffmpeg");
}

} // namespace vistrak
