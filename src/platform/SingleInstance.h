#pragma once
// One running copy per user: a lock file named after the program's lock name in the
// per-user runtime folder, tried for a short while.
#include <QLockFile>
#include <QString>
#include <memory>

namespace vistrak {

class TSingleInstance {
public:
    // Tries to take the lock for at most waitMs milliseconds.
    TSingleInstance(const QString& lockName, int waitMs);
    bool Acquired() const { return m_acquired; }
    static QString LockPath(const QString& lockName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};

// True when the running executable's name, upper-cased and without extension,
// is the program's own name.
bool IsOwnExecutableName(const QString& executablePath, const QString& ownName);

}  // namespace vistrak
