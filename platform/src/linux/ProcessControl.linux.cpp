// A hold on a child is a pidfd of its own, outside the children's registry:
// it names the child's pid as the kernel knew it when the child started and
// never a later process with that number, and closing it leaves the reaping
// to the child's process handles. A console child's window is its terminal,
// so asking it to close is a hang-up (SIGHUP), asking it to quit SIGTERM.
#include <platform/Errors.h>
#include <platform/ProcessControl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>

#include <cerrno>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/ProcessList.linux.h"

namespace cps {

namespace os {

THandle HoldChild(THandle Process)
{
    const int Fd = posix::HandleDescriptor(Process);
    if (Fd < 0)
        return 0;
    const int Copy = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
    if (Copy < 0) {
        posix::SetLastErrorFromErrno();
        return 0;
    }
    return static_cast<THandle>(Copy);
}

bool ChildRunning(THandle Child)
{
    const int Fd = posix::HandleDescriptor(Child);
    if (Fd < 0)
        return false;
    // A pidfd becomes readable once its process has ended, reaped or not.
    pollfd Poll{Fd, POLLIN, 0};
    const int Result = posix::RetryOnInterrupt([&] { return poll(&Poll, 1, 0); });
    if (Result < 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    if (Result > 0) {
        SetLastError(kErrorProcessGone);
        return false;
    }
    return true;
}

bool AskChildToClose(THandle Child, bool SendQuit)
{
    // An ended child that is not yet reaped would take the signal and do
    // nothing with it.
    if (!ChildRunning(Child))
        return false;
    if (pidfd_send_signal(static_cast<int>(Child), SendQuit ? SIGTERM : SIGHUP, nullptr, 0) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool GetChildListing(THandle Child, TListedProcess& Listed)
{
    const int Fd = posix::HandleDescriptor(Child);
    if (Fd < 0)
        return false;
    const std::optional<pid_t> Pid = posix::ProcessFdPid(Fd);
    posix::TProcStat Stat;
    const bool Read = Pid && posix::ReadProcessStat(*Pid, Stat);
    // Still running after /proc was read: the pid was the child's while it
    // was read.
    if (!ChildRunning(Child))
        return false;
    if (!Read) {
        SetLastError(kErrorProcessGone);
        return false;
    }
    Listed = TListedProcess{static_cast<Cardinal>(Stat.Pid), static_cast<Cardinal>(Stat.ParentPid), Stat.StartTime};
    return true;
}

}  // namespace os

}  // namespace cps
