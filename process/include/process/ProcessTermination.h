/// @file
/// Killing the component's child and its process tree, through a hold on the
/// child (os::HoldChild), never by its bare id, which a later process may have.
#pragma once

#include <platform/Types.h>

namespace cps {

/// Kills the child of Child with exit code 0; raises the OS error when it has
/// ended already (nothing else is touched then); returns whether the kill
/// succeeded.
bool KillProcess(THandle Child);
/// Kills the child of Child and its descendants, the deepest first and the
/// child last, then what Tree (its hold on the child's tree, 0 for none:
/// os::TerminateHeldTree) holds beside them, which reaches the processes that
/// lost their parent before the kill. A process that has ended meanwhile
/// counts as killed, and a process that cannot be killed does not spare the
/// others; one that cannot be told from a later process with its id is left
/// alone. Returns whether every process found is gone.
bool KillProcessTree(THandle Child, THandle Tree);

}  // namespace cps
