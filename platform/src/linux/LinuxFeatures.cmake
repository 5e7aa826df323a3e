# The Linux backend needs pidfds (clone with CLONE_PIDFD, pidfd_open,
# pidfd_send_signal, waitid with P_PIDFD), close_range (Linux 5.9), eventfd,
# and glibc 2.36's <sys/pidfd.h>. Checked once at configure time, so that a
# system without them fails here with a clear message rather than in the
# compiler or at run time.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#include <linux/close_range.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
int Child(void*) { return 0; }
int main()
{
    int PidFd = -1;
    static char Stack[4096];
    clone(Child, Stack + sizeof Stack, CLONE_VM | CLONE_VFORK | CLONE_PIDFD, nullptr, &PidFd);
    syscall(SYS_close_range, 3, ~0U, 0);
    siginfo_t Info;
    const int Fd = pidfd_open(1, 0);
    pidfd_send_signal(Fd, 0, nullptr, 0);
    waitid(P_PIDFD, static_cast<id_t>(Fd), &Info, WEXITED | WNOHANG | WNOWAIT);
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}
]] CPS_HAVE_LINUX_BACKEND_CALLS)
cmake_pop_check_state()
if(NOT CPS_HAVE_LINUX_BACKEND_CALLS)
  message(FATAL_ERROR
    "ConsoleProcess: the Linux backend needs glibc 2.36 or later (<sys/pidfd.h>) and "
    "the kernel headers of Linux 5.9 or later (clone with CLONE_PIDFD, pidfd_open, "
    "pidfd_send_signal, waitid with P_PIDFD, close_range, eventfd). See "
    "CMakeFiles/CMakeConfigureLog.yaml for the failed check.")
endif()

# The kernel that runs the programs needs the same calls. When building for
# this machine, say so now if it is too old; a program built here still
# reports a missing call at run time with its OS error (ENOSYS).
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_VERSION VERSION_LESS 5.9)
  message(FATAL_ERROR
    "ConsoleProcess: this machine runs Linux ${CMAKE_HOST_SYSTEM_VERSION}; the Linux "
    "backend needs Linux 5.9 or later (pidfds, waitid with P_PIDFD, close_range).")
endif()
