#include "InputGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace vistrak {

TInputGate::TInputGate()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

TInputGate::~TInputGate()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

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

bool TInputGate::eventFilter(QObject*, QEvent* event) { return IsUserInput(event->type()); }

void WaitPainting(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(poll, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace vistrak
