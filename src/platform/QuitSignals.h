#pragma once
// The signals a desktop sends to end a program (SIGTERM at log-out or from
// kill, SIGINT from a terminal, SIGHUP when the terminal goes) turned into a Qt
// signal on the window thread, so that the program closes the way its close
// button does. The handler only writes the signal number into a pipe; a socket
// notifier reads it in the event loop.
#include <QObject>
#include <memory>

class QSocketNotifier;

namespace vistrak {

class TQuitSignals : public QObject {
    Q_OBJECT
public:
    // One object per process.
    explicit TQuitSignals(QObject* parent = nullptr);
    ~TQuitSignals() override;

    // Sets the handlers of SIGTERM, SIGINT and SIGHUP. Libraries may set handlers
    // of their own while they start (the web engine does): call it again after them.
    void Install();

signals:
    void quitRequested(int signalNumber);

private:
    void ReadPipe();
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace vistrak
