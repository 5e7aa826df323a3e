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
/// Kills the child of Child and its descendants from the deepest descendant up
/// to the child; stops at the first failure, so the failing process's
/// ancestors stay alive. A descendant that cannot be told from a later
/// process with its id is left alone and counts as a failure. False, with
/// nothing touched, when the child has ended.
bool KillProcessTree(THandle Child);

}  // namespace cps
