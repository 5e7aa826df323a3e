// Killing processes and process trees.
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps {

using TProcessArray = std::vector<Cardinal>;

// Kills ProcessId with exit code 0; raises the OS error when it cannot be
// opened; returns whether the kill succeeded.
bool KillProcess(Cardinal ProcessId);
// RootId and its descendants, level by level, each after its parent.
void CollectProcessTree(Cardinal RootId, TProcessArray& List);
// Kills the tree of ProcessId from the deepest descendant up to the root; stops
// at the first failure, so the failing process's ancestors stay alive.
bool KillProcessTree(Cardinal ProcessId);

}  // namespace cps
