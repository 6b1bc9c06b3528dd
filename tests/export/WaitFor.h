#pragma once
// Lets the event loop run until a condition holds (or a generous hang guard
// expires). Deferred deletes are processed too, so self-deleting objects go.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <functional>

namespace vistrak::test {

inline bool WaitFor(const std::function<bool()>& done, int guardMs = 90000)
{
    QDeadlineTimer guard(guardMs);
    while (!done()) {
        if (guard.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

}  // namespace vistrak::test
