#include "SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace vistrak {

namespace {

const QString kFolderName = QStringLiteral("vistrak");

QString EnvFolderOf(const QString& exePath) { return exePath + QStringLiteral("env/"); }

bool CanWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

QString WithSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

// An installed copy: the program is in a bin/ folder whose share/vistrak/ holds the
// map page. Even a user who may write there (root, for /usr/bin) gets the user's folders.
QString InstalledDataFolder(const QString& exePath)
{
    const QDir bin(exePath);
    if (bin.dirName() != QLatin1String("bin")) return {};
    const QString data = QDir::cleanPath(exePath + QStringLiteral("../share/vistrak"));
    return QFileInfo::exists(data + QStringLiteral("/map.html")) ? WithSlash(data) : QString();
}

// A copy with an env entry of its own stays portable whatever it is (one that cannot
// be written is reported as it always was); without one, a copy that may make it
// and is not installed is portable.
bool IsPortable(const QString& exePath, bool installedLayout)
{
    if (QFileInfo(EnvFolderOf(exePath)).exists() || QFileInfo(EnvFolderOf(exePath)).isSymLink()) return true;
    return !installedLayout && CanWrite(exePath);
}

QString UserFolder(QStandardPaths::StandardLocation location, const QString& fallback)
{
    const QString found = QStandardPaths::writableLocation(location);
    return found.isEmpty() ? QDir::homePath() + fallback : found;
}

}  // namespace

TProgramFolders ProgramFolders(const QString& exePath)
{
    TProgramFolders f;
    const QString installedData = InstalledDataFolder(exePath);
    f.portable = IsPortable(exePath, !installedData.isEmpty());
    if (f.portable) {
        f.settingsFolder = EnvFolderOf(exePath);
        f.workFolder = exePath;
        f.imagesFolder = exePath + QStringLiteral("images/");
        f.toolFolder = f.settingsFolder;
    } else {
        f.settingsFolder = WithSlash(UserFolder(QStandardPaths::GenericConfigLocation, "/.config")) + kFolderName + '/';
        f.workFolder = WithSlash(UserFolder(QStandardPaths::GenericCacheLocation, "/.cache")) + kFolderName + '/';
        f.imagesFolder = WithSlash(UserFolder(QStandardPaths::PicturesLocation, "/Pictures")) +
                         QStringLiteral("Vistrak/");
    }
    f.settingsFile = f.settingsFolder + QStringLiteral("conf.ini");
    f.logFile = f.workFolder + QStringLiteral("DebugFile.txt");
    f.traceFolder = f.workFolder + QStringLiteral("temp/");
    const bool pageBeside = QFileInfo::exists(exePath + QStringLiteral("map.html"));
    f.dataFolder = pageBeside || installedData.isEmpty() ? exePath : installedData;
    return f;
}

void PrepareWorkFolders(const QString& exePath)
{
    const TProgramFolders f = ProgramFolders(exePath);
    if (f.portable) QDir().mkdir(f.traceFolder);  // one level
    else QDir().mkpath(f.traceFolder);
}

QString SettingsFilePath(const QString& exePath) { return ProgramFolders(exePath).settingsFile; }

TSettingsFolder PrepareSettingsFolder(const QString& exePath)
{
    const TProgramFolders f = ProgramFolders(exePath);
    TSettingsFolder result;
    result.folder = f.settingsFolder;
    result.file = f.settingsFile;
    if (!QFileInfo::exists(result.folder)) {
        if (!f.portable) result.created = QDir().mkpath(result.folder);
        else if (CanWrite(exePath)) result.created = QDir().mkdir(result.folder);
    }
    if (!QFileInfo(result.folder).isDir() || !CanWrite(result.folder)) return result;
    const QFileInfo file(result.file);
    result.writable = !file.exists() || (file.isFile() && CanWrite(result.file));
    return result;
}

}  // namespace vistrak
