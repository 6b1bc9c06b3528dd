#include "SourceWatch.h"

#include <QDir>
#include <QFileInfo>

namespace vistrak {

namespace {
// A folder whose card was unmounted may stay as an empty mount point: the
// source is there while the path exists and, for a folder, holds anything.
bool SourceThere(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return false;
    return !info.isDir() || !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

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
    QStringList paths;
    if (QFileInfo::exists(m_path)) paths << m_path;
    QString above = QFileInfo(m_path).absolutePath();
    while (!QFileInfo::exists(above) && above != "/") above = QFileInfo(above).absolutePath();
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

} // namespace vistrak
