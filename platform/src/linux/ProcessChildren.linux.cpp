#include "linux/ProcessChildren.linux.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace posix {
namespace {

struct TOrphan {
    int Fd;  // owned by the reaper
    pid_t Pid;
};

// The registry's invariant: every descriptor in Handles is an open pidfd of
// the child it maps to, and every orphan's descriptor an open pidfd that only
// the reaper closes. Handles are closed through CloseHandle, which comes here
// first (ReleaseProcessHandle), so no descriptor of the registry is ever
// closed behind its back, and a child is reaped only here: by TryReap, under
// the lock. The one thing outside its control is a host program that
// collects children itself; waitid then reports ECHILD.
struct TChildren {
    std::mutex Lock;
    // The pidfds StartProcess returned, and their duplicates, still open.
    std::unordered_map<int, pid_t> Handles;
    // Every child not yet reaped.
    struct TLive {
        int OpenHandles = 0;
        std::optional<Cardinal> TerminateCode;  // what TerminateProcess asked for
    };
    std::unordered_map<pid_t, TLive> Live;
    // Children whose handle was closed while they ran.
    std::vector<TOrphan> Orphans;
    int WakeFd = -1;  // eventfd that makes the reaper look at Orphans again
    bool ReaperRunning = false;
};

TChildren& Children();

// The lock is held across fork(), so that the child's registry is whole.
void LockChildrenForFork() { Children().Lock.lock(); }
void UnlockChildrenAfterFork() { Children().Lock.unlock(); }

// A forked child has no children yet: the parent's are not its own (it can
// neither wait for them nor reap them), the reaper is not in it, and the
// orphans' descriptors and the reaper's eventfd are copies of the parent's.
// Its copies of the parent's process handles are plain descriptors now.
void ForgetChildrenInForkedChild()
{
    TChildren& C = Children();
    for (const TOrphan& Orphan : C.Orphans)
        close(Orphan.Fd);
    C.Orphans.clear();
    C.Handles.clear();
    C.Live.clear();
    if (C.WakeFd >= 0)
        close(C.WakeFd);
    C.WakeFd = -1;
    C.ReaperRunning = false;
    C.Lock.unlock();
}

// Never destroyed: the reaper thread uses it until the process ends.
TChildren& Children()
{
    static TChildren* const Instance = [] {
        auto* const Made = new TChildren;
        pthread_atfork(LockChildrenForFork, UnlockChildrenAfterFork, ForgetChildrenInForkedChild);
        return Made;
    }();
    return *Instance;
}

// Reaps child Pid if it has ended. The pid is only released by the kernel
// here, under the lock, so no new child can be registered with the same pid
// before it has been forgotten. Called with the lock held. Fd is an open pidfd
// of Pid (the registry's invariant): waitid fails only with ECHILD, when the
// host program collected the child itself (SIGCHLD ignored, or a wait for any
// child); then nothing is left to wait for either.
bool TryReap(TChildren& C, int Fd, pid_t Pid)
{
    siginfo_t Info{};
    const int Result =
        RetryOnInterrupt([&] { return waitid(P_PIDFD, static_cast<id_t>(Fd), &Info, WEXITED | WNOHANG); });
    assert((Result == 0 || errno == ECHILD) && "a registered process handle is an open pidfd of a child");
    if (Result == 0 && Info.si_pid == 0)
        return false;  // still running
    C.Live.erase(Pid);
    return true;
}

void ReaperMain(TChildren& C)
{
    // Host signal handlers never run on this thread.
    sigset_t All;
    sigfillset(&All);
    pthread_sigmask(SIG_BLOCK, &All, nullptr);
    pthread_setname_np(pthread_self(), "cps-reaper");

    std::vector<pollfd> Fds;
    for (;;) {
        {
            std::lock_guard<std::mutex> Guard(C.Lock);
            Fds.assign(1, pollfd{C.WakeFd, POLLIN, 0});
            for (const TOrphan& Orphan : C.Orphans)
                Fds.push_back(pollfd{Orphan.Fd, POLLIN, 0});
        }
        if (RetryOnInterrupt([&] { return poll(Fds.data(), Fds.size(), -1); }) < 0) {
            // The descriptors are valid and no more than the process may have
            // open, so only a shortage of kernel memory is left: wait for it
            // to pass instead of spinning.
            assert(errno == ENOMEM && "the reaper polls only its own descriptors");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (Fds[0].revents != 0)
            ClearEventDescriptor(C.WakeFd);
        std::lock_guard<std::mutex> Guard(C.Lock);
        // Only this thread removes orphans; others append after the ones
        // polled, so indices 1..n of Fds still match Orphans[0..n-1].
        for (std::size_t I = Fds.size() - 1; I >= 1; --I) {
            if (Fds[I].revents == 0)
                continue;
            TOrphan& Orphan = C.Orphans[I - 1];
            // The reaper's descriptors are closed by nobody else. Were one
            // closed behind its back, its number may belong to someone else
            // by now: it is dropped, not closed, and the child left alone.
            const bool Closed = (Fds[I].revents & POLLNVAL) != 0;
            assert(!Closed && "a descriptor of the reaper was closed by someone else");
            if (Closed || TryReap(C, Orphan.Fd, Orphan.Pid)) {
                if (!Closed)
                    close(Orphan.Fd);
                C.Orphans.erase(C.Orphans.begin() + static_cast<std::ptrdiff_t>(I - 1));
            }
        }
    }
}

// Starts the reaper on first need, or wakes it. Called with the lock held.
void WakeReaper(TChildren& C)
{
    if (!C.ReaperRunning) {
        if (C.WakeFd < 0)
            C.WakeFd = KeepAboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (C.WakeFd < 0)
            return;  // tried again with the next orphan
        try {
            std::thread(ReaperMain, std::ref(C)).detach();
            C.ReaperRunning = true;
        } catch (const std::system_error&) {
            return;  // tried again with the next orphan
        }
    }
    SetEventDescriptor(C.WakeFd);
}

std::optional<pid_t> PidFromFdInfo(int Fd)
{
    char Path[64];
    std::snprintf(Path, sizeof Path, "/proc/self/fdinfo/%d", Fd);
    FILE* File = std::fopen(Path, "re");
    if (!File)
        return std::nullopt;
    std::optional<pid_t> Pid;
    char Line[256];
    while (std::fgets(Line, sizeof Line, File)) {
        long Value;
        if (std::sscanf(Line, "Pid: %ld", &Value) == 1) {
            if (Value > 0)
                Pid = static_cast<pid_t>(Value);
            break;
        }
    }
    std::fclose(File);
    return Pid;
}

}  // namespace

int OpenProcessFd(pid_t Pid)
{
    return KeepAboveStandardStreams(pidfd_open(Pid, 0));
}

void RegisterChild(int ProcessFd, pid_t Pid)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    C.Handles[ProcessFd] = Pid;
    C.Live[Pid] = TChildren::TLive{1, std::nullopt};
}

void DuplicatedProcessHandle(int Source, int Copy)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    const auto It = C.Handles.find(Source);
    if (It == C.Handles.end())
        return;
    C.Handles[Copy] = It->second;
    ++C.Live[It->second].OpenHandles;
}

std::optional<pid_t> ProcessFdPid(int ProcessFd)
{
    {
        TChildren& C = Children();
        std::lock_guard<std::mutex> Guard(C.Lock);
        const auto It = C.Handles.find(ProcessFd);
        if (It != C.Handles.end())
            return It->second;
    }
    return PidFromFdInfo(ProcessFd);
}

bool IsChildHandle(int Handle)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return C.Handles.count(Handle) != 0;
}

bool RecordTerminateCode(pid_t Pid, Cardinal Code)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    const auto It = C.Live.find(Pid);
    if (It == C.Live.end() || It->second.TerminateCode)
        return false;
    It->second.TerminateCode = Code;
    return true;
}

void ForgetTerminateCode(pid_t Pid)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    const auto It = C.Live.find(Pid);
    if (It != C.Live.end())
        It->second.TerminateCode.reset();
}

std::optional<Cardinal> TerminateCode(pid_t Pid)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    const auto It = C.Live.find(Pid);
    return It == C.Live.end() ? std::nullopt : It->second.TerminateCode;
}

bool ReleaseProcessHandle(int Handle)
{
    TChildren& C = Children();
    std::lock_guard<std::mutex> Guard(C.Lock);
    const auto It = C.Handles.find(Handle);
    if (It == C.Handles.end())
        return false;
    const pid_t Pid = It->second;
    C.Handles.erase(It);
    // Another handle of the child is still open: it keeps the child.
    const auto Child = C.Live.find(Pid);
    if (Child != C.Live.end() && --Child->second.OpenHandles > 0)
        return false;
    if (TryReap(C, Handle, Pid))
        return false;
    // The reaper gets a copy of its own, so that Handle is really closed.
    const int Copy = fcntl(Handle, F_DUPFD_CLOEXEC, 3);
    C.Orphans.push_back(TOrphan{Copy >= 0 ? Copy : Handle, Pid});
    WakeReaper(C);
    return Copy < 0;
}

}  // namespace posix

}  // namespace cps
