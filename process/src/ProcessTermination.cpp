#include <process/ProcessTermination.h>

#include <algorithm>

#include <platform/Errors.h>
#include <platform/OwnedHandle.h>
#include <platform/Process.h>
#include <platform/ProcessControl.h>
#include <platform/ProcessSnapshot.h>

#include "ProcessTreeKill.h"

namespace cps {

namespace {

// A snapshot that cannot be taken is retried this often before the tree
// collected so far is taken as it is, rather than retrying for ever.
constexpr int SnapshotAttempts = 10;

}  // namespace

bool KillProcess(THandle Child)
{
    // An ended child is reported as a process that cannot be opened would be.
    if (!os::ChildRunning(Child))
        RaiseLastOSError(u"TerminateProcess");
    return os::TerminateProcess(Child, 0);
}

void CollectProcessTree(const os::TListedProcess& Root, TListedTree& Tree, const TStartTimeLookup& StartTime)
{
    Tree.assign(1, Root);
    std::vector<os::TProcessEntry> Snapshot;
    int Failures = 0;
    for (std::size_t I = 0; I < Tree.size();) {
        const os::TListedProcess Parent = Tree[I];
        // Without its start time a parent's children cannot be told from
        // processes that named an earlier holder of its id as their parent.
        if (Parent.StartTime == 0) {
            ++I;
            continue;
        }
        if (!os::SnapshotProcesses(Snapshot) || Snapshot.empty()) {
            if (++Failures == SnapshotAttempts)
                return;
            continue;
        }
        Failures = 0;
        for (const os::TProcessEntry& Entry : Snapshot) {
            // Ids already listed are skipped: a reused id could otherwise make
            // the walk go round in a cycle.
            if (Entry.ParentProcessId != Parent.ProcessId || Entry.ProcessId == Parent.ProcessId ||
                std::any_of(Tree.begin(), Tree.end(),
                            [&](const os::TListedProcess& Listed) { return Listed.ProcessId == Entry.ProcessId; }))
                continue;
            os::TListedProcess Child{Entry.ProcessId, Entry.ParentProcessId, 0};
            // One that has ended meanwhile is not listed; one that cannot be
            // looked at is, so that the kill does not pass it over silently.
            // One older than its parent names as its parent an earlier
            // process with the parent's id (Windows keeps the id of a parent
            // that is gone).
            if (!StartTime(Child.ProcessId, Child.StartTime)) {
                Child.StartTime = 0;
                if (os::GetLastError() != kErrorProcessGone)
                    Tree.push_back(Child);
            } else if (Child.StartTime >= Parent.StartTime) {
                Tree.push_back(Child);
            }
        }
        ++I;
    }
}

bool KillListedProcess(const os::TListedProcess& Process)
{
    if (Process.StartTime == 0)
        return false;
    TOwnedHandle Handle(os::OpenListedProcessForTerminate(Process));
    if (!Handle)
        return false;
    const bool Killed = os::TerminateProcess(Handle.Get(), 0);
    return Handle.Close() && Killed;
}

bool KillProcessTree(THandle Child, const TTreeKillSteps& Steps)
{
    os::TListedProcess Root;
    if (!os::GetChildListing(Child, Root))
        return false;
    // Between listing and killing, a listed process may end and its id go to
    // an unrelated process: each is killed only while its id still names it.
    TListedTree Tree;
    CollectProcessTree(Root, Tree, Steps.StartTime ? Steps.StartTime : os::GetProcessStartTime);
    if (Steps.Listed)
        Steps.Listed(Tree);
    const auto& Kill = Steps.Kill ? Steps.Kill : KillListedProcess;
    bool Result = true;
    for (auto It = Tree.rbegin(); It + 1 != Tree.rend() && Result; ++It)
        Result = Kill(*It);
    // The child itself through its hold, which names no other process.
    return Result && os::TerminateProcess(Child, 0);
}

bool KillProcessTree(THandle Child)
{
    return KillProcessTree(Child, TTreeKillSteps{});
}

}  // namespace cps
