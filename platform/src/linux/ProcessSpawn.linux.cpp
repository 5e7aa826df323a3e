// The child runs on its own small stack in this process's memory, and this
// thread waits until it has called exec or given up (CLONE_VM | CLONE_VFORK):
// no copy of the address space is made, and a failing step's errno is simply
// left in the shared request. In the child only raw system calls are made:
// it shares the memory of a program whose other threads may hold any lock,
// and the sanitizers' wrappers keep state of their own.
#include "linux/ProcessSpawn.linux.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "linux/Descriptors.linux.h"

// glibc's clone under its other exported name. ThreadSanitizer wraps clone
// and takes every call for a fork, bookkeeping that, with CLONE_VM, the child
// does in the parent's memory; nothing wraps __clone.
extern "C" int __clone(int (*Function)(void*), void* Stack, int Flags, void* Argument, ...);

namespace cps {

namespace posix {
namespace {

constexpr std::size_t kStackSize = 64 * 1024;
constexpr unsigned long kSignalSetSize = _NSIG / 8;

struct TChild {
    const TSpawnRequest* Request;
    int Error;  // written by the child when a step fails
};

// The child's steps; on a failure the errno is left in Child.Error.
__attribute__((no_sanitize("address", "thread", "undefined"))) int ChildMain(void* Argument)
{
    TChild& Child = *static_cast<TChild*>(Argument);
    const TSpawnRequest& Request = *Child.Request;
    // Every signal at its default; they are all blocked until exec, so no
    // handler of the host runs in here meanwhile. An all-zero kernel
    // sigaction is SIG_DFL with no flags and an empty mask.
    const unsigned long Default[8] = {};
    for (int Signal = 1; Signal < _NSIG; ++Signal) {
        if (Signal != SIGKILL && Signal != SIGSTOP)
            syscall(SYS_rt_sigaction, Signal, Default, nullptr, kSignalSetSize);
    }
    long Result = 0;
    if (Request.Group == TSpawnRequest::TGroup::NewSession)
        Result = syscall(SYS_setsid);
    else if (Request.Group == TSpawnRequest::TGroup::NewGroup)
        Result = syscall(SYS_setpgid, 0, 0);
    if (Result >= 0 && Request.ControllingTerminal >= 0)
        Result = syscall(SYS_ioctl, Request.ControllingTerminal, TIOCSCTTY, 0);
    if (Result >= 0 && Request.Nice) {
        // Not permitted: the child keeps this thread's nice value.
        syscall(SYS_setpriority, PRIO_PROCESS, 0, *Request.Nice);
    }
    if (Result >= 0 && Request.Directory)
        Result = syscall(SYS_chdir, Request.Directory);
    for (int Target = 0; Result >= 0 && Request.PlaceStandardDescriptors && Target < 3; ++Target) {
        int Source = Request.StandardDescriptors[Target];
        // The lower targets are taken, so /dev/null comes out as Target or
        // above it; above, it is moved and closed again.
        if (Source < 0)
            Result = Source = static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDWR));
        if (Result >= 0 && Source != Target) {
            Result = syscall(SYS_dup3, Source, Target, 0);
            if (Request.StandardDescriptors[Target] < 0)
                syscall(SYS_close, Source);
        } else if (Result >= 0) {
            Result = syscall(SYS_fcntl, Target, F_SETFD, 0);
        }
    }
    // Nothing but the standard descriptors reaches the program, also none
    // that this program inherited or that a library opened without
    // close-on-exec.
    if (Result >= 0)
        Result = syscall(SYS_close_range, 3, ~0U, 0);
    if (Result >= 0) {
        const unsigned long NoSignals[8] = {};
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, NoSignals, nullptr, kSignalSetSize);
        // As a search of PATH would: a file that is not there, or not an
        // executable one, is passed over; a program that fails to load stops.
        // A single path fails with its own error.
        int Error = ENOENT;
        for (std::size_t I = 0; I < Request.ProgramCount; ++I) {
            syscall(SYS_execve, Request.Programs[I], Request.Argv, Request.Envp);
            const bool Missing = errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG;
            if (Request.ProgramCount == 1 || (!Missing && errno != EACCES)) {
                Error = errno;
                break;
            }
            if (errno == EACCES)
                Error = EACCES;
        }
        errno = Error;
    }
    Child.Error = errno;
    syscall(SYS_exit_group, 127);
    return 127;
}

// The child's stack of the last start, kept for the next one: a start that
// finds it taken (another thread starts a child meanwhile) maps its own.
std::atomic<void*> SpareStack{nullptr};

void* TakeStack()
{
    if (void* const Stack = SpareStack.exchange(nullptr))
        return Stack;
    void* const Stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                             -1, 0);
    return Stack == MAP_FAILED ? nullptr : Stack;
}

void GiveBackStack(void* Stack)
{
    void* Expected = nullptr;
    if (!SpareStack.compare_exchange_strong(Expected, Stack))
        munmap(Stack, kStackSize);
}

}  // namespace

int Spawn(const TSpawnRequest& Request, pid_t& Pid, int& ProcessFd)
{
    void* const Stack = TakeStack();
    if (!Stack)
        return errno;
    // Signals stay blocked in the child until its exec; this thread's are
    // blocked meanwhile so that it starts so.
    sigset_t All, Old;
    sigfillset(&All);
    pthread_sigmask(SIG_SETMASK, &All, &Old);
    TChild Child{&Request, 0};
    int Fd = -1;
    // Exit signal 0 until the exec (which makes it SIGCHLD): a child that
    // fails before it is collected here alone, by no wait of the host.
    const pid_t Started = __clone(ChildMain, static_cast<char*>(Stack) + kStackSize,
                                  CLONE_VM | CLONE_VFORK | CLONE_PIDFD, &Child, &Fd);
    const int CloneError = errno;
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
    GiveBackStack(Stack);
    if (Started < 0)
        return CloneError;
    if (Child.Error != 0) {
        siginfo_t Info;
        RetryOnInterrupt([&] { return waitid(P_PIDFD, static_cast<id_t>(Fd), &Info, WEXITED | __WALL); });
        close(Fd);
        return Child.Error;
    }
    Pid = Started;
    ProcessFd = Fd;
    return 0;
}

}  // namespace posix

}  // namespace cps
