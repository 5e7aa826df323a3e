// System calls counted by tracing: this program runs again as a traced child
// (ptrace), every thread it makes is traced too, and each system call entry
// between the two marks is counted. The children it starts are not traced
// (they are made with CLONE_VFORK, which only a fork-tracing tracer
// follows), so the count is the host program's own work. The marks are
// prctl calls with an option no kernel knows, which fail with EINVAL.
#include "Plain.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace interactive {

namespace {

constexpr unsigned long kMarkStart = 0x43505301;
constexpr unsigned long kMarkStop = 0x43505302;

std::string ThisProgram()
{
    char Path[4096];
    const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
    return N > 0 ? std::string(Path, static_cast<std::size_t>(N)) : std::string();
}

}  // namespace

void MarkCounting(bool Start) { prctl(Start ? kMarkStart : kMarkStop, 0, 0, 0, 0); }

double SystemCallsPerOperation(const char* Mode, int Count)
{
    const std::string Program = ThisProgram();
    const std::string CountText = std::to_string(Count);
    const pid_t Tracee = fork();
    if (Tracee < 0)
        return -1;
    if (Tracee == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        execl(Program.c_str(), Program.c_str(), "--traced", Mode, CountText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    long long Calls = 0;
    bool Counting = false;
    bool Marked = false;
    int Status = 0;
    int ExitStatus = -1;
    for (;;) {
        const pid_t Tid = waitpid(-1, &Status, __WALL);
        if (Tid < 0)
            break;
        if (WIFEXITED(Status) || WIFSIGNALED(Status)) {
            if (Tid == Tracee) {
                ExitStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128;
                // Threads still traced end with it; collect them.
            }
            continue;
        }
        if (!WIFSTOPPED(Status))
            continue;
        const int Signal = WSTOPSIG(Status);
        int Inject = 0;
        if (Tid == Tracee && Signal == SIGSTOP && !Marked) {
            ptrace(PTRACE_SETOPTIONS, Tid, nullptr,
                   PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
            Marked = true;
        } else if (Signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info Info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, Tid, sizeof Info, &Info) > 0 &&
                Info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                if (Info.entry.nr == SYS_prctl && Info.entry.args[0] == kMarkStart)
                    Counting = true;
                else if (Info.entry.nr == SYS_prctl && Info.entry.args[0] == kMarkStop)
                    Counting = false;
                else if (Counting)
                    ++Calls;
            }
        } else if (Signal == SIGTRAP || (Signal == SIGSTOP && Tid != Tracee)) {
            // A clone or exec event, or a new thread's first stop.
        } else {
            Inject = Signal;
        }
        ptrace(PTRACE_SYSCALL, Tid, nullptr, Inject);
    }
    if (ExitStatus != 0) {
        std::fprintf(stderr, "traced run %s exited with %d\n", Mode, ExitStatus);
        return -1;
    }
    return static_cast<double>(Calls) / Count;
}

}  // namespace interactive
