// A hold on a child's process tree is a pidfd of its own of a child that
// leads a process group (and maybe a session) of its own: what the child
// starts stays in them unless it leaves on purpose (setpgid, setsid), also
// once its parent has ended and it is nobody's descendant any more.
#include <platform/Errors.h>
#include <platform/ProcessControl.h>

#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/ProcessList.linux.h"

namespace cps {

namespace os {
namespace {

// pidfd_send_signal's flag for the process group the pidfd's process leads
// (Linux 6.9; older kernels refuse it with EINVAL).
constexpr unsigned kSignalProcessGroup = 1u << 2;

// How often the members are listed again, for those started meanwhile by
// members not yet killed.
constexpr int kMemberPasses = 10;

// Kills, one by one, every process whose session (InSession) or process
// group is Id; true when each one found is gone.
bool KillMembers(pid_t Id, bool InSession)
{
    const auto IdOf = [InSession](const posix::TProcStat& Stat) { return InSession ? Stat.Session : Stat.Group; };
    std::set<std::pair<pid_t, unsigned long long>> Signalled;
    std::vector<posix::TProcStat> Processes;
    bool AllGone = true;
    for (int Pass = 0; Pass < kMemberPasses; ++Pass) {
        if (!posix::ReadProcessList(Processes))
            return false;
        bool Found = false;
        for (const posix::TProcStat& Process : Processes) {
            if (IdOf(Process) != Id || Process.State == 'Z' ||
                !Signalled.insert({Process.Pid, Process.StartTime}).second)
                continue;
            Found = true;
            const int Fd = posix::OpenProcessFd(Process.Pid);
            if (Fd < 0) {
                AllGone = AllGone && errno == ESRCH;
                continue;
            }
            // The pidfd holds on to the process it was opened for: if /proc
            // still shows the one listed, in Id, the pidfd is of that one.
            posix::TProcStat Now;
            if (posix::ReadProcessStat(Process.Pid, Now) && Now.StartTime == Process.StartTime && IdOf(Now) == Id &&
                pidfd_send_signal(Fd, SIGKILL, nullptr, 0) != 0 && errno != ESRCH)
                AllGone = false;
            close(Fd);
        }
        if (!Found)
            return AllGone;
    }
    // Members still start faster than they are killed.
    return false;
}

}  // namespace

bool TerminateHeldTree(THandle Tree, Cardinal ExitCode)
{
    const int Fd = posix::HandleDescriptor(Tree);
    if (Fd < 0)
        return false;
    // The pid is read from the pidfd only until the child is reaped; until
    // then the number is the child's, and so are the group and the session
    // it leads.
    const std::optional<pid_t> Pid = posix::ProcessFdPid(Fd);
    if (Pid)
        posix::RecordTerminateCode(*Pid, ExitCode);
    bool AllGone = true;
    // At once and exactly the group the child leads, also once the child is
    // reaped: the pidfd names the child's pid as it was, never a later
    // process's. A partial refusal shows in the members' kill below.
    if (pidfd_send_signal(Fd, SIGKILL, nullptr, kSignalProcessGroup) != 0 && errno != ESRCH && errno != EINVAL)
        AllGone = false;
    if (!Pid)
        return AllGone;
    posix::TProcStat Leader;
    if (!posix::ReadProcessStat(*Pid, Leader) || posix::ProcessFdPid(Fd) != Pid)
        return AllGone;
    // A session holds the groups its shell makes for its jobs, and what a
    // job left running when its group's leader ended.
    const bool LeadsSession = Leader.Session == *Pid;
    if (!LeadsSession && Leader.Group != *Pid)
        return AllGone;
    return KillMembers(*Pid, LeadsSession) && AllGone;
}

}  // namespace os

}  // namespace cps
