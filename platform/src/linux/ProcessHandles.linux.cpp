// Process handles (pidfds): exit code, killing.
#include <platform/Errors.h>
#include <platform/Process.h>

#include <signal.h>
#include <sys/pidfd.h>
#include <sys/wait.h>

#include <cerrno>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"

namespace cps {

namespace os {

Cardinal WaitForInputIdle(THandle, Cardinal)
{
    return 0;  // no message queue to wait for
}

bool GetExitCodeProcess(THandle Process, Cardinal& ExitCode)
{
    // WNOWAIT: the child stays a zombie until its handle is closed, so the
    // exit code can be read again and again.
    siginfo_t Info{};
    const int Result = posix::RetryOnInterrupt(
        [&] { return waitid(P_PIDFD, Process, &Info, WEXITED | WNOHANG | WNOWAIT); });
    if (Result != 0) {
        // A child of ours that the host program collected itself: its exit
        // status is gone, which must not pass for an exit code.
        const bool Collected = errno == ECHILD && posix::IsChildHandle(static_cast<int>(Process));
        SetLastError(Collected ? kErrorChildCollectedElsewhere : static_cast<Cardinal>(errno));
        return false;
    }
    if (Info.si_pid == 0) {
        ExitCode = kStillActive;
        return true;
    }
    if (Info.si_code == CLD_EXITED) {
        ExitCode = static_cast<Cardinal>(Info.si_status);
        return true;
    }
    if (Info.si_status == SIGKILL) {
        if (const std::optional<Cardinal> Code = posix::TerminateCode(Info.si_pid)) {
            ExitCode = *Code;
            return true;
        }
    }
    ExitCode = 128 + static_cast<Cardinal>(Info.si_status);
    return true;
}

bool TerminateProcess(THandle Process, Cardinal ExitCode)
{
    // The code is recorded before the signal, so that whoever wakes on the
    // child's end already finds it.
    const std::optional<pid_t> Pid = posix::ProcessFdPid(static_cast<int>(Process));
    const bool Recorded = Pid && posix::RecordTerminateCode(*Pid, ExitCode);
    if (pidfd_send_signal(static_cast<int>(Process), SIGKILL, nullptr, 0) != 0) {
        const int Error = errno;
        if (Recorded)
            posix::ForgetTerminateCode(*Pid);
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }
    return true;
}

}  // namespace os

}  // namespace cps
