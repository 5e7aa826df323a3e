#include <platform/ProcessSnapshot.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace os {

bool SnapshotProcesses(std::vector<TProcessEntry>& List)
{
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return false;
    List.clear();
    PROCESSENTRY32W Entry;
    Entry.dwSize = sizeof Entry;
    BOOL More = Process32FirstW(Snapshot, &Entry);
    const DWORD FirstError = More ? ERROR_SUCCESS : ::GetLastError();
    for (; More; More = Process32NextW(Snapshot, &Entry))
        List.push_back(TProcessEntry{Entry.th32ProcessID, Entry.th32ParentProcessID});
    CloseHandle(Snapshot);
    if (FirstError != ERROR_SUCCESS) {
        ::SetLastError(FirstError);
        return false;
    }
    return true;
}

namespace {

bool CreationTime(HANDLE Process, std::uint64_t& StartTime)
{
    FILETIME Creation, Exit, Kernel, User;
    if (!GetProcessTimes(Process, &Creation, &Exit, &Kernel, &User))
        return false;
    StartTime = (static_cast<std::uint64_t>(Creation.dwHighDateTime) << 32) | Creation.dwLowDateTime;
    return true;
}

}  // namespace

bool GetProcessStartTime(Cardinal ProcessId, std::uint64_t& StartTime)
{
    const HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId);
    if (!Process)
        return false;
    const bool Result = CreationTime(Process, StartTime);
    const DWORD Error = ::GetLastError();
    CloseHandle(Process);
    ::SetLastError(Error);
    return Result;
}

THandle OpenListedProcessForTerminate(const TListedProcess& Listed)
{
    const HANDLE Process =
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Listed.ProcessId);
    if (!Process)
        return 0;
    // The open handle keeps the id from being reused; a fresh look then shows
    // whether it still names the listed process.
    std::uint64_t StartTime = 0;
    bool Same = CreationTime(Process, StartTime) && StartTime == Listed.StartTime;
    std::vector<TProcessEntry> Now;
    if (Same && SnapshotProcesses(Now)) {
        Same = false;
        for (const TProcessEntry& Entry : Now) {
            if (Entry.ProcessId == Listed.ProcessId) {
                Same = Entry.ParentProcessId == Listed.ParentProcessId;
                break;
            }
        }
    } else {
        Same = false;
    }
    if (!Same) {
        CloseHandle(Process);
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return win32::FromHandle(Process);
}

}  // namespace os

}  // namespace cps
