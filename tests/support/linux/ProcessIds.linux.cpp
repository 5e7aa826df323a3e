/*
 * Holds a process through a pidfd, which never comes to name another process; waiting polls it and
 * killing signals through it.
 */
#include "support/ProcessIds.h"

#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

// Id 0 and a failed pidfd_open both leave -1, so Opened() is false.
TProcessById::TProcessById(Cardinal ProcessId)
    : FId(ProcessId), FHandle(ProcessId == 0 ? -1 : pidfd_open(static_cast<pid_t>(ProcessId), 0))
{
}

TProcessById::~TProcessById()
{
    if (Opened())
        close(static_cast<int>(FHandle));
}

bool TProcessById::EndsWithin(std::chrono::milliseconds Timeout) const
{
    // A pidfd becomes readable when its process ends, child or not.
    pollfd Poll{static_cast<int>(FHandle), POLLIN, 0};
    int Result;
    // An interrupting signal says nothing about the process, so poll is repeated, with the full
    // Timeout again.
    do
        Result = poll(&Poll, 1, static_cast<int>(Timeout.count()));
    while (Result < 0 && errno == EINTR);
    return Result > 0;
}

void TProcessById::Kill() const
{
    if (Opened())
        pidfd_send_signal(static_cast<int>(FHandle), SIGKILL, nullptr, 0);
}

}  // namespace testsupport
