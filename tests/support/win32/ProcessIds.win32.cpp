/*
 * Keeps a process handle as an integer, waits on it for the process's end and terminates through
 * it.
 */
#include "support/ProcessIds.h"

#include <windows.h>

namespace testsupport {

namespace {

HANDLE AsHandle(std::intptr_t Value) { return reinterpret_cast<HANDLE>(Value); }

}  // namespace

// OpenProcess returns null on failure, which leaves the -1 that Opened() tests for.
TProcessById::TProcessById(Cardinal ProcessId) : FId(ProcessId), FHandle(-1)
{
    // An open handle also keeps the id from being handed out again.
    if (const HANDLE Process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ProcessId))
        FHandle = reinterpret_cast<std::intptr_t>(Process);
}

TProcessById::~TProcessById()
{
    if (Opened())
        CloseHandle(AsHandle(FHandle));
}

bool TProcessById::EndsWithin(std::chrono::milliseconds Timeout) const
{
    // The handle becomes signaled when the process ends; a timeout or a failed wait gives false.
    return WaitForSingleObject(AsHandle(FHandle), static_cast<DWORD>(Timeout.count())) == WAIT_OBJECT_0;
}

void TProcessById::Kill() const
{
    if (Opened())
        TerminateProcess(AsHandle(FHandle), 1);
}

}  // namespace testsupport
