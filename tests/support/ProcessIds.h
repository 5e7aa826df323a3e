// Looking at processes by id from a test, also at processes that are no
// children of it (grandchildren of the test child).
#pragma once

#include <chrono>

#include <platform/Types.h>

using namespace cps;

namespace testsupport {

// Waits until process ProcessId has ended (or no longer exists); false at
// the deadline. An ended process whose parent has not yet collected it
// counts as ended.
bool WaitForProcessEnd(Cardinal ProcessId, std::chrono::milliseconds Timeout);
// Kills process ProcessId if it still exists; for cleaning up after a test.
void KillProcessById(Cardinal ProcessId);

}  // namespace testsupport
