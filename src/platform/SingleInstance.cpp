#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace vistrak {

QString TSingleInstance::LockPath(const QString& lockName)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
    // The uid keeps users of a shared temporary folder apart.
    return folder + "/" + lockName + "-" + QString::number(getuid()) + ".lock";
}

TSingleInstance::TSingleInstance(const QString& lockName, int waitMs)
    : m_lock(std::make_unique<QLockFile>(LockPath(lockName)))
{
    // Never treat a live owner's lock as stale, however old it is; a lock left by a
    // process that no longer runs is still taken over.
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(waitMs);
}

bool IsOwnExecutableName(const QString& executablePath, const QString& ownName)
{
    return QFileInfo(executablePath).completeBaseName().toUpper() == ownName.toUpper();
}

}  // namespace vistrak
