#include "InstanceChannel.h"

#include "PathBytes.h"
#include "SingleInstance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace vistrak {

namespace {
constexpr qint64 kMaxRequest = qint64{64} * 1024;  // a path, not a file
}

QString InstanceSocketPath(const QString& lockName)
{
    QString path = TSingleInstance::LockPath(lockName);
    if (path.endsWith(QLatin1String(".lock"))) path.chop(5);
    return path + QStringLiteral(".socket");
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() { m_server->close(); }

bool TInstanceServer::Listen(const QString& lockName)
{
    const QString path = InstanceSocketPath(lockName);
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void TInstanceServer::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A request is one line; it is complete at its line break or when the sender closes.
        auto finish = [this, socket] {
            if (socket->property("done").toBool()) return;
            QByteArray data = socket->property("data").toByteArray() + socket->readAll();
            const qsizetype end = data.indexOf('\n');
            const bool closed = socket->state() != QLocalSocket::ConnectedState;
            if (end < 0 && !closed && data.size() < kMaxRequest) {
                socket->setProperty("data", data);
                return;
            }
            socket->setProperty("done", true);
            if (end >= 0) data.truncate(end);
            if (data.size() >= kMaxRequest) data.clear();
            socket->write("ok\n");
            socket->flush();
            emit requestReceived(PathFromBytes(data.toStdString()));
        };
        connect(socket, &QLocalSocket::readyRead, socket, finish);
        connect(socket, &QLocalSocket::disconnected, socket, finish);
        if (socket->bytesAvailable() > 0) finish();
    }
}

bool SendToRunningCopy(const QString& lockName, const QString& path, int timeoutMs)
{
    // The running copy may still be starting: its socket comes a moment after its lock.
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(InstanceSocketPath(lockName));
        if (socket.waitForConnected(timeoutMs)) break;
        if (waited.elapsed() >= timeoutMs) return false;
        QThread::msleep(50);
    }
    // The path goes as its bytes (they need not be UTF-8).
    socket.write(QByteArray::fromStdString(PathToBytes(AbsolutePathOf(path))) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The answer tells that the request was taken before this copy ends.
    const bool answered = socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return answered;
}

}  // namespace vistrak
