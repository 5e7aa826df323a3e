#include "support/ProcessIds.h"

#include <windows.h>

using namespace cps;

namespace testsupport {

bool WaitForProcessEnd(Cardinal ProcessId, std::chrono::milliseconds Timeout)
{
    const HANDLE Process = OpenProcess(SYNCHRONIZE, FALSE, ProcessId);
    if (!Process)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const DWORD Result = WaitForSingleObject(Process, static_cast<DWORD>(Timeout.count()));
    CloseHandle(Process);
    return Result == WAIT_OBJECT_0;
}

void KillProcessById(Cardinal ProcessId)
{
    if (const HANDLE Process = OpenProcess(PROCESS_TERMINATE, FALSE, ProcessId)) {
        TerminateProcess(Process, 1);
        CloseHandle(Process);
    }
}

}  // namespace testsupport
