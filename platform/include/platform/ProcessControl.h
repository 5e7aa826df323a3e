/// @file
/// Ending a started child: a hold that names it and no later process with
/// its id, asking it to close, and what a tree kill needs to know of it.
#pragma once

#include <platform/ProcessSnapshot.h>
#include <platform/Types.h>

namespace cps {

namespace os {

/// A hold on the child of Process (a process handle StartProcess returned): it
/// names that child and no other for as long as it is open, also once the
/// child has ended and another process got its id, so that nothing done
/// through it can reach that other process. It is no process handle: on Linux
/// the ended child is reaped once its last process handle is closed, whether
/// holds are open or not; on Windows the hold keeps the child's id from going
/// to another process. It works with TerminateProcess and the calls below, is
/// not inheritable and is closed with CloseHandle/CloseAndClear. 0 with the
/// last error set on failure.
THandle HoldChild(THandle Process);

/// Whether the child of Child (a hold, a process handle or a handle
/// OpenListedProcessForTerminate opened) still runs; false
/// once it has ended, with the last error kErrorProcessGone, or on failure
/// with the OS's error.
bool ChildRunning(THandle Child);

/// Asks the child of Child (a hold or a process handle) to close; true when
/// it has something that got the request. A child that has ended gets nothing
/// and nothing else is touched: false with the last error kErrorProcessGone.
///
/// Windows: posts WM_CLOSE to each of its top-level windows that is visible or
/// a console window, or, with SendQuit, WM_QUIT to the thread of each of its
/// windows (once per window); a hidden window of another kind gets nothing and
/// still counts.
/// Linux: a console child's window is its terminal, so it is hung up: SIGHUP,
/// or with SendQuit SIGTERM; true when the signal reached it.
bool AskChildToClose(THandle Child, bool SendQuit);

/// Kills with ExitCode every process the hold Tree (PROCESS_INFORMATION::
/// hTree) holds, the child's descendants that are nobody's descendants any
/// more among them: on Windows every process of the job; on Linux every
/// process of the group the child leads (also once the child has been
/// reaped) and, while the child is not yet reaped, of the session it leads.
/// True when every process found there is gone.
bool TerminateHeldTree(THandle Tree, Cardinal ExitCode);

/// The child of Child (a hold or a process handle) as a process listing shows
/// it, for listing its descendants; false while it does not run (with the last
/// error kErrorProcessGone once it has ended).
bool GetChildListing(THandle Child, TListedProcess& Listed);

}  // namespace os

}  // namespace cps
