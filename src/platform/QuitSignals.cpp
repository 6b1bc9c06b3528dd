/*
 * Carries a signal from the handler, where hardly any call is allowed, to the event loop through a
 * non-blocking pipe. The constructor makes the pipe and its notifier before it installs the
 * handlers; the destructor undoes this in reverse, so the handler is detached before the
 * descriptors close.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vistrak {

namespace {

int g_pipe[2] = {-1, -1};  // read end, write end; shared with the async-signal handler

void OnQuitSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno, so the value is put back after
    // the write.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe calls here; a full pipe drops the repeat.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking matters at both ends: the handler must not hang on a full pipe, and the loop in
    // ReadPipe ends when the pipe is empty. On failure the descriptors stay -1 and Install does
    // nothing.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TQuitSignals::ReadPipe);
    Install();
}

TQuitSignals::~TQuitSignals()
{
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    sigemptyset(&dflt.sa_mask);
    for (int s : kQuitSignals) ::sigaction(s, &dflt, nullptr);
    m_notifier.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TQuitSignals::Install()
{
    if (g_pipe[1] < 0) return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kQuitSignals) ::sigaction(s, &action, nullptr);
}

void TQuitSignals::ReadPipe()
{
    unsigned char bytes[16];
    ssize_t n = 0;
    int last = 0;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
    // Signals that arrive together give one emission with the last number: 15 then 2 emits 2. Zero
    // means that nothing was read.
    if (last) emit quitRequested(last);
}

}  // namespace vistrak
