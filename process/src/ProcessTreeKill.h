// Killing a listed process tree, with the steps a test can take over: the
// look at a descendant's start time, what happens between listing and
// killing, and the kill of each descendant (a process that cannot be looked
// at, a failing kill or a reused id cannot be brought about for real).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <platform/ProcessSnapshot.h>
#include <platform/Types.h>

namespace cps {

using TListedTree = std::vector<os::TListedProcess>;

// Looks up when a process started, as os::GetProcessStartTime does.
using TStartTimeLookup = std::function<bool(Cardinal ProcessId, std::uint64_t& StartTime)>;

struct TTreeKillSteps {
    // Tells the start time of each descendant; os::GetProcessStartTime when
    // empty.
    TStartTimeLookup StartTime;
    // Runs once the tree is listed, before anything is killed.
    std::function<void(TListedTree& Tree)> Listed;
    // Kills one listed descendant; KillListedProcess when empty.
    std::function<bool(const os::TListedProcess& Process)> Kill;
};

// Root and its descendants, level by level, each after its parent and with
// what tells it from a later process with its id. A process that ends while
// the tree is listed is left out; one that cannot be looked at is listed
// with start time 0, and its descendants are not.
void CollectProcessTree(const os::TListedProcess& Root, TListedTree& Tree,
                        const TStartTimeLookup& StartTime = os::GetProcessStartTime);
// Kills Process with exit code 0 if its id still names it; whether it did.
// One listed with start time 0 is left alone: false.
bool KillListedProcess(const os::TListedProcess& Process);
// KillProcessTree with Steps in place of the plain ones.
bool KillProcessTree(THandle Child, const TTreeKillSteps& Steps);

}  // namespace cps
