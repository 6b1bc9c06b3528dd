#include "ChildProcess.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace vistrak {

void EndWithParent(QProcess& process)
{
#ifdef Q_OS_LINUX
    // Taken here, in the parent: the child compares it with its parent after
    // asking for the signal, which closes the gap of a parent that died before.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([parent] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    });
#else
    (void)process;
#endif
}

}  // namespace vistrak
