#include "SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace vistrak {

namespace {
QString FolderOf(const QString& exePath) { return exePath + QStringLiteral("env/"); }

bool CanWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }
} // namespace

QString SettingsFilePath(const QString& exePath) { return FolderOf(exePath) + QStringLiteral("conf.ini"); }

TSettingsFolder PrepareSettingsFolder(const QString& exePath)
{
    TSettingsFolder result;
    result.folder = FolderOf(exePath);
    result.file = SettingsFilePath(exePath);
    const QFileInfo folder(result.folder);
    if (!folder.exists() && CanWrite(exePath)) result.created = QDir().mkdir(result.folder);
    if (!QFileInfo(result.folder).isDir() || !CanWrite(result.folder)) return result;
    const QFileInfo file(result.file);
    result.writable = !file.exists() || (file.isFile() && CanWrite(result.file));
    return result;
}

} // namespace vistrak
