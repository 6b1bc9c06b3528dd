/*
 * Keeps user input from the program's windows while a gate object lives, and waits without
 * freezing them. The gate filters events at the application object and consumes the input types,
 * except those bound for the active modal dialog; all other events pass. WaitPainting does not
 * filter anything itself, so input is held back during it only while a gate exists.
 */
#include "InputGate.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vistrak {

TInputGate::TInputGate()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

TInputGate::~TInputGate()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

// Has an effect only while the filter is installed: input still pending when the gate is destroyed
// would reach the windows.
void TInputGate::Drain() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool TInputGate::IsUserInput(int eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

bool TInputGate::IsForModalDialog(QObject* watched)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    if (watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        return w == modal || modal->isAncestorOf(w);
    }
    // Input reaches a dialog's native window before its widgets, so that window must pass too.
    return watched->isWindowType() && static_cast<QWindow*>(watched) == modal->windowHandle();
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event)
{
    return IsUserInput(event->type()) && !IsForModalDialog(watched);
}

void WaitPainting(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    while (!done()) {
        QEventLoop loop;
        // `done` is tested only between rounds, so the wait can outlast its condition by about one
        // `poll`.
        QTimer::singleShot(poll, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace vistrak
