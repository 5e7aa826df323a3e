#include "support/ProcessIds.h"

#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cerrno>

using namespace cps;

namespace testsupport {

bool WaitForProcessEnd(Cardinal ProcessId, std::chrono::milliseconds Timeout)
{
    // A pidfd becomes readable when its process ends, child or not.
    const int Fd = pidfd_open(static_cast<pid_t>(ProcessId), 0);
    if (Fd < 0)
        return errno == ESRCH;
    pollfd Poll{Fd, POLLIN, 0};
    int Result;
    do
        Result = poll(&Poll, 1, static_cast<int>(Timeout.count()));
    while (Result < 0 && errno == EINTR);
    close(Fd);
    return Result > 0;
}

void KillProcessById(Cardinal ProcessId)
{
    if (ProcessId != 0)
        kill(static_cast<pid_t>(ProcessId), SIGKILL);
}

}  // namespace testsupport
