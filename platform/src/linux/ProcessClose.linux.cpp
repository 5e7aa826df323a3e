// A console child's window is its terminal: it is asked to close the way a
// terminal that goes away asks it, by SIGHUP, and to quit by SIGTERM.
#include <platform/Errors.h>
#include <platform/ProcessControl.h>

#include <signal.h>

#include <cerrno>
#include <climits>

namespace cps {

namespace os {

bool AskProcessToClose(Cardinal ProcessId, bool SendQuit)
{
    // 0 and values that become negative pids would name groups of processes.
    if (ProcessId == 0 || ProcessId > static_cast<Cardinal>(INT_MAX)) {
        SetLastError(ESRCH);
        return false;
    }
    if (kill(static_cast<pid_t>(ProcessId), SendQuit ? SIGTERM : SIGHUP) != 0) {
        SetLastError(static_cast<Cardinal>(errno));
        return false;
    }
    return true;
}

}  // namespace os

}  // namespace cps
