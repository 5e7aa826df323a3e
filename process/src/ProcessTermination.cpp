#include <process/ProcessTermination.h>

#include <algorithm>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/ProcessSnapshot.h>

#include "ProcessTreeKill.h"

namespace cps {

namespace {

// A snapshot that cannot be taken is retried this often before the tree
// collected so far is taken as it is, rather than retrying for ever.
constexpr int SnapshotAttempts = 10;

}  // namespace

bool KillProcess(Cardinal ProcessId)
{
    THandle Process = os::OpenProcessForTerminate(ProcessId);
    if (Process == 0)
        RaiseLastOSError(u"OpenProcess");
    const bool Killed = os::TerminateProcess(Process, 0);
    CloseAndClear(Process);
    return Killed;
}

void ListProcessTree(Cardinal RootId, TListedTree& Tree)
{
    Tree.assign(1, os::TListedProcess{RootId, 0, 0});
    // Taken whether or not the root still runs: the children of a root that
    // has ended are checked against its start time too.
    os::GetProcessStartTime(RootId, Tree[0].StartTime);
    std::vector<os::TProcessEntry> Snapshot;
    int Failures = 0;
    for (std::size_t I = 0; I < Tree.size();) {
        if (!os::SnapshotProcesses(Snapshot) || Snapshot.empty()) {
            if (++Failures == SnapshotAttempts)
                return;
            continue;
        }
        Failures = 0;
        const os::TListedProcess Parent = Tree[I];
        for (const os::TProcessEntry& Entry : Snapshot) {
            if (I == 0 && Entry.ProcessId == RootId)
                Tree[0].ParentProcessId = Entry.ParentProcessId;
            // Ids already listed are skipped: a reused id could otherwise make
            // the walk go round in a cycle.
            if (Entry.ParentProcessId != Parent.ProcessId || Entry.ProcessId == Parent.ProcessId ||
                std::any_of(Tree.begin(), Tree.end(),
                            [&](const os::TListedProcess& Listed) { return Listed.ProcessId == Entry.ProcessId; }))
                continue;
            os::TListedProcess Child{Entry.ProcessId, Entry.ParentProcessId, 0};
            // One that has ended meanwhile is not listed; one older than its
            // parent names as its parent an earlier process with the parent's
            // id (Windows keeps the id of a parent that is gone).
            if (os::GetProcessStartTime(Child.ProcessId, Child.StartTime) &&
                (Parent.StartTime == 0 || Child.StartTime >= Parent.StartTime))
                Tree.push_back(Child);
        }
        ++I;
    }
}

void CollectProcessTree(Cardinal RootId, TProcessArray& List)
{
    TListedTree Tree;
    ListProcessTree(RootId, Tree);
    List.clear();
    for (const os::TListedProcess& Process : Tree)
        List.push_back(Process.ProcessId);
}

bool KillListedProcess(const os::TListedProcess& Process)
{
    THandle Handle = os::OpenListedProcessForTerminate(Process);
    if (Handle == 0)
        return false;
    const bool Killed = os::TerminateProcess(Handle, 0);
    return CloseAndClear(Handle) && Killed;
}

bool KillProcessTree(Cardinal ProcessId, const TTreeKillSteps& Steps)
{
    // Between listing and killing, a listed process may end and its id go to
    // an unrelated process: each is killed only while its id still names it.
    TListedTree Tree;
    ListProcessTree(ProcessId, Tree);
    if (Steps.Listed)
        Steps.Listed(Tree);
    const auto& Kill = Steps.Kill ? Steps.Kill : KillListedProcess;
    bool Result = true;
    for (auto It = Tree.rbegin(); It != Tree.rend() && Result; ++It)
        Result = Kill(*It);
    return Result;
}

bool KillProcessTree(Cardinal ProcessId)
{
    return KillProcessTree(ProcessId, TTreeKillSteps{});
}

}  // namespace cps
