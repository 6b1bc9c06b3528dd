#include "SourceWatch.h"

#include "PathBytes.h"

#include <cstring>
#include <dirent.h>

namespace vistrak {

namespace {
// A folder whose card was unmounted may stay as an empty mount point: the
// source is there while the path exists and, for a folder, holds anything.
// The path goes by its bytes (a name need not be UTF-8).
bool SourceThere(const QString& path)
{
    if (!ExistsAt(path)) return false;
    if (!IsFolderAt(path)) return true;
    DIR* dir = ::opendir(PathToBytes(path).c_str());
    if (!dir) return true;  // there, if not readable
    bool holdsAnything = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            holdsAnything = true;
            break;
        }
    }
    ::closedir(dir);
    return holdsAnything;
}

// The folder that holds `path`.
QString FolderAbove(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
}  // namespace

TSourceWatch::TSourceWatch(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TSourceWatch::Check);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TSourceWatch::Check);
}

void TSourceWatch::Watch(const QString& path)
{
    QString clean = path.trimmed();
    while (clean.size() > 1 && clean.endsWith('/')) clean.chop(1);
    m_path = clean;
    m_present = !m_path.isEmpty() && SourceThere(m_path);
    Rewatch();
}

void TSourceWatch::Rewatch()
{
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    if (m_path.isEmpty()) return;
    // The watcher takes only paths Qt can pass to the system: a source whose
    // path is not UTF-8 is watched through the nearest folder above it that is.
    QStringList paths;
    if (ExistsAt(m_path) && !HasEscapedBytes(m_path)) paths << m_path;
    QString above = FolderAbove(m_path);
    while ((HasEscapedBytes(above) || !ExistsAt(above)) && above != "/") above = FolderAbove(above);
    if (above != m_path) paths << above;
    m_watcher.addPaths(paths);
}

void TSourceWatch::Check()
{
    if (m_path.isEmpty()) return;
    const bool present = SourceThere(m_path);
    Rewatch();  // the folders watched may have gone or come too
    if (present == m_present) return;
    m_present = present;
    if (present) emit Returned();
    else emit Removed();
}

}  // namespace vistrak
