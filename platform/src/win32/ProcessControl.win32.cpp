// A hold on a child is a process handle of its own: while it is open the
// child's id cannot go to another process, so the child's windows can be
// found by that id.
#include <platform/ProcessControl.h>

#include <windows.h>

#include "win32/HandleCast.win32.h"
#include "win32/ProcessWindows.win32.h"

namespace cps {

namespace os {

THandle HoldChild(THandle Process)
{
    HANDLE Copy = nullptr;
    if (!::DuplicateHandle(GetCurrentProcess(), win32::ToHandle(Process), GetCurrentProcess(), &Copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return 0;
    return win32::FromHandle(Copy);
}

bool ChildRunning(THandle Child)
{
    switch (WaitForSingleObject(win32::ToHandle(Child), 0)) {
    case WAIT_TIMEOUT:
        return true;
    case WAIT_OBJECT_0:
        ::SetLastError(kErrorProcessGone);
        return false;
    default:
        return false;
    }
}

bool TerminateHeldTree(THandle Tree, Cardinal ExitCode)
{
    return ::TerminateJobObject(win32::ToHandle(Tree), ExitCode) != FALSE;
}

bool AskChildToClose(THandle Child, bool SendQuit)
{
    if (!ChildRunning(Child))
        return false;
    const DWORD ProcessId = GetProcessId(win32::ToHandle(Child));
    return ProcessId != 0 && win32::CloseProcessWindows(ProcessId, SendQuit);
}

}  // namespace os

}  // namespace cps
