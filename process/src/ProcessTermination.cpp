#include <process/ProcessTermination.h>

#include <algorithm>
#include <vector>

#include <platform/Errors.h>
#include <platform/OwnedHandle.h>
#include <platform/Process.h>
#include <platform/ProcessControl.h>
#include <platform/ProcessSnapshot.h>

namespace cps {

namespace {

using TListedTree = std::vector<os::TListedProcess>;

// A snapshot that cannot be taken is retried this often before the tree
// collected so far is taken as it is, rather than retrying for ever.
constexpr int SnapshotAttempts = 10;

// Root and its descendants, level by level, each after its parent and with
// what tells it from a later process with its id. A process that ends while
// the tree is listed is left out; one that cannot be looked at is listed
// with start time 0, and its descendants are not.
void CollectProcessTree(const os::TListedProcess& Root, TListedTree& Tree)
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
            if (!os::GetProcessStartTime(Child.ProcessId, Child.StartTime)) {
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

// Kills Listed with exit code 0 if its id still names it; true when it is
// gone: killed now, or ended before (its id then names no process, or
// another one, which is left alone). One listed with start time 0 cannot be
// told from a later process with its id: it is left alone, false.
bool KillListedProcess(const os::TListedProcess& Listed)
{
    if (Listed.StartTime == 0)
        return false;
    TOwnedHandle Handle(os::OpenListedProcessForTerminate(Listed));
    if (!Handle)
        return os::GetLastError() == kErrorProcessGone;
    // It may end between the opening and the kill.
    const bool Killed = os::TerminateProcess(Handle.Get(), 0) || !os::ChildRunning(Handle.Get());
    return Handle.Close() && Killed;
}

}  // namespace

bool KillProcess(THandle Child)
{
    // An ended child is reported as a process that cannot be opened would be.
    if (!os::ChildRunning(Child))
        RaiseLastOSError(u"TerminateProcess");
    return os::TerminateProcess(Child, 0);
}

bool KillProcessTree(THandle Child, THandle Tree)
{
    bool AllGone = true;
    os::TListedProcess Root;
    if (os::GetChildListing(Child, Root)) {
        // Between listing and killing, a listed process may end and its id
        // go to an unrelated process: each is killed only while its id still
        // names it. The deepest first, so that each is still its parent's
        // child (which the look at it checks) when its turn comes.
        TListedTree Listed;
        CollectProcessTree(Root, Listed);
        for (auto It = Listed.rbegin(); It + 1 != Listed.rend(); ++It)
            AllGone = KillListedProcess(*It) && AllGone;
        // The child itself through its hold, which names no other process.
        AllGone = (os::TerminateProcess(Child, 0) || !os::ChildRunning(Child)) && AllGone;
    } else {
        AllGone = os::GetLastError() == kErrorProcessGone;
    }
    // Last, what lost its parent before it could be listed, and what the
    // members started meanwhile.
    if (Tree != 0)
        AllGone = os::TerminateHeldTree(Tree, 0) && AllGone;
    return AllGone;
}

}  // namespace cps
