/*
 * Chooses the ffmpeg command: the absolute path of a regular file in the tool folder, otherwise
 * the bare name.
 */
#include "ToolLocator.h"

#include "SettingsFolder.h"

#include <QFileInfo>

namespace vistrak {

QString FFmpegToolPath(const QString& exePath)
{
    const QString folder = ProgramFolders(exePath).toolFolder;
    if (folder.isEmpty()) return QStringLiteral("ffmpeg");
    const QFileInfo beside(folder + "ffmpeg");
    if (beside.exists() && beside.isFile()) return beside.absoluteFilePath();
    return QStringLiteral("ffmpeg");
}

}  // namespace vistrak
