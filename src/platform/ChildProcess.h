#pragma once
// Child processes that do not outlive the program.
#include <QProcess>

namespace vistrak {

// Makes the process, when it is started later, end with the thread that starts
// it: on Linux the child asks for SIGKILL at its parent's death before it runs
// the tool, and ends at once if the parent is already gone by then. So a tool
// left running (an export of an hour of video) stops when the program is
// killed, instead of going on alone. Start the process from a thread that lives
// as long as the process is wanted (the window's, or the console's main thread).
void EndWithParent(QProcess& process);

}  // namespace vistrak
