/*
 * Counts this process's threads from a snapshot and its handles by a direct query; a failure gives
 * 0.
 */
#include "support/ProcessResources.h"

#include <windows.h>
#include <tlhelp32.h>

namespace testsupport {

std::size_t OwnThreadCount()
{
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return 0;
    std::size_t Count = 0;
    THREADENTRY32 Entry{};
    // Thread32First fails unless dwSize is set beforehand.
    Entry.dwSize = sizeof Entry;
    // The snapshot covers the threads of the whole system, so each owner is compared.
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
        Count += Entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(Snapshot);
    return Count;
}

std::size_t OwnHandleCount()
{
    DWORD Count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &Count);
    return Count;
}

}  // namespace testsupport
