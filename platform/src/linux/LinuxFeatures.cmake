# The Linux backend needs pidfds (pidfd_open, pidfd_send_signal, waitid with
# P_PIDFD: Linux 5.4), eventfd, and glibc 2.36's <sys/pidfd.h> with the _np
# spawn actions of glibc 2.34 (addchdir_np, addclosefrom_np). Checked once at
# configure time, so that a system without them fails here with a clear
# message rather than in the compiler or at run time.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
int main()
{
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, "/");
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
    siginfo_t Info;
    const int Fd = pidfd_open(1, 0);
    pidfd_send_signal(Fd, 0, nullptr, 0);
    waitid(P_PIDFD, static_cast<id_t>(Fd), &Info, WEXITED | WNOHANG | WNOWAIT);
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}
]] CPS_HAVE_LINUX_FEATURES)
cmake_pop_check_state()
if(NOT CPS_HAVE_LINUX_FEATURES)
  message(FATAL_ERROR
    "ConsoleProcess: the Linux backend needs glibc 2.36 or later (<sys/pidfd.h>, "
    "posix_spawn_file_actions_addchdir_np/addclosefrom_np of glibc 2.34) and the "
    "kernel headers of Linux 5.4 or later (pidfd_open, pidfd_send_signal, waitid "
    "with P_PIDFD, eventfd). See CMakeFiles/CMakeConfigureLog.yaml for the failed check.")
endif()

# The kernel that runs the programs needs the same calls. When building for
# this machine, say so now if it is too old; a program built here still
# reports a missing call at run time with its OS error (ENOSYS).
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_VERSION VERSION_LESS 5.4)
  message(FATAL_ERROR
    "ConsoleProcess: this machine runs Linux ${CMAKE_HOST_SYSTEM_VERSION}; the Linux "
    "backend needs Linux 5.4 or later (pidfds and waitid with P_PIDFD).")
endif()
