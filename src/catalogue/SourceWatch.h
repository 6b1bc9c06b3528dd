#pragma once
// Watches whether the source the list shows (a card's folder, a folder, a file)
// is still there: a card pulled or unmounted, or a folder removed, is reported
// once, and so is its coming back at the same path.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace vistrak {

class TSourceWatch : public QObject {
    Q_OBJECT
public:
    explicit TSourceWatch(QObject* parent = nullptr);

    // Watches `path` from now on (empty: nothing).
    void Watch(const QString& path);
    const QString& Path() const { return m_path; }
    bool Present() const { return m_present; }

signals:
    void Removed();
    void Returned();

private:
    // Watches the path and the nearest folder above it that exists, whose
    // entries change when the path goes or comes.
    void Rewatch();
    void Check();

    QFileSystemWatcher m_watcher;
    QString m_path;
    bool m_present = false;
};

}  // namespace vistrak
