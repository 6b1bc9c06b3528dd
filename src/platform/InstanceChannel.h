#pragma once
// The running copy's door for later starts: a local socket beside the
// single-copy lock. A later start hands over the path it was given (or
// nothing) and ends; the running copy opens the path and comes to the front.
#include <QObject>
#include <QString>

class QLocalServer;

namespace vistrak {

// The socket's path: the lock file's path with ".socket" for ".lock".
QString InstanceSocketPath(const QString& lockName);

class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* parent = nullptr);
    ~TInstanceServer() override;
    // Listens on the socket; only the copy that holds the lock calls it, so a
    // socket file left by an ended copy is removed first.
    bool Listen(const QString& lockName);

signals:
    // One request of a later start: an absolute path, or empty (just come to the front).
    void requestReceived(const QString& path);

private:
    void Accept();
    QLocalServer* m_server = nullptr;
};

// Hands path (made absolute here, as the running copy has another working folder)
// to the running copy. False when no copy answers within timeoutMs.
bool SendToRunningCopy(const QString& lockName, const QString& path, int timeoutMs);

}  // namespace vistrak
