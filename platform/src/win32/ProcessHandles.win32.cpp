#include <platform/Process.h>

#include <windows.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace os {

Cardinal WaitForInputIdle(THandle Process, Cardinal Milliseconds)
{
    return ::WaitForInputIdle(win32::ToHandle(Process), Milliseconds);
}

bool GetExitCodeProcess(THandle Process, Cardinal& ExitCode)
{
    DWORD Code = 0;
    if (!::GetExitCodeProcess(win32::ToHandle(Process), &Code))
        return false;
    ExitCode = Code;
    return true;
}

bool TerminateProcess(THandle Process, Cardinal ExitCode)
{
    return ::TerminateProcess(win32::ToHandle(Process), ExitCode);
}

}  // namespace os

}  // namespace cps
