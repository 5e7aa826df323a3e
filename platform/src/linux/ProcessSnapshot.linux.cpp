#include <platform/Errors.h>
#include <platform/ProcessSnapshot.h>

#include <cerrno>

#include "linux/ProcessList.linux.h"

namespace cps {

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

}  // namespace os

}  // namespace cps
