#include <platform/Errors.h>
#include <platform/Process.h>
#include <platform/ProcessSnapshot.h>

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/ProcessList.linux.h"

namespace cps {

const Cardinal kErrorProcessGone = ESRCH;

namespace os {

bool SnapshotProcesses(std::vector<TProcessEntry>& List)
{
    std::vector<posix::TProcStat> Processes;
    if (!posix::ReadProcessList(Processes)) {
        SetLastError(static_cast<Cardinal>(errno));
        return false;
    }
    List.clear();
    List.reserve(Processes.size());
    for (const posix::TProcStat& Process : Processes)
        List.push_back(TProcessEntry{static_cast<Cardinal>(Process.Pid), static_cast<Cardinal>(Process.ParentPid)});
    return true;
}

bool GetProcessStartTime(Cardinal ProcessId, std::uint64_t& StartTime)
{
    posix::TProcStat Stat;
    if (ProcessId == 0 || ProcessId > static_cast<Cardinal>(INT_MAX) ||
        !posix::ReadProcessStat(static_cast<pid_t>(ProcessId), Stat)) {
        SetLastError(kErrorProcessGone);
        return false;
    }
    StartTime = Stat.StartTime;
    return true;
}

THandle OpenListedProcessForTerminate(const TListedProcess& Listed)
{
    // 0 and values that become negative pids would name groups of processes.
    if (Listed.ProcessId == 0 || Listed.ProcessId > static_cast<Cardinal>(INT_MAX)) {
        SetLastError(EINVAL);
        return 0;
    }
    const int Process = posix::OpenProcessFd(static_cast<pid_t>(Listed.ProcessId));
    if (Process < 0) {
        posix::SetLastErrorFromErrno();
        return 0;
    }
    // The pidfd holds on to the process it was opened for: if /proc now shows
    // the listed process under that id, the pidfd is of that process too.
    posix::TProcStat Stat;
    if (!posix::ReadProcessStat(static_cast<pid_t>(Listed.ProcessId), Stat) ||
        static_cast<Cardinal>(Stat.ParentPid) != Listed.ParentProcessId || Stat.StartTime != Listed.StartTime) {
        close(Process);
        SetLastError(kErrorProcessGone);
        return 0;
    }
    return static_cast<THandle>(Process);
}

}  // namespace os

}  // namespace cps
