#include <platform/ProcessControl.h>
#include <platform/ProcessSnapshot.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "win32/HandleCast.win32.h"

namespace cps {

const Cardinal kErrorProcessGone = ERROR_INVALID_PARAMETER;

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

// The parent of process ProcessId from a fresh snapshot; false when it is not
// listed or no snapshot can be taken.
bool ParentOf(Cardinal ProcessId, Cardinal& ParentProcessId)
{
    std::vector<TProcessEntry> Now;
    if (!SnapshotProcesses(Now))
        return false;
    for (const TProcessEntry& Entry : Now) {
        if (Entry.ProcessId == ProcessId) {
            ParentProcessId = Entry.ParentProcessId;
            return true;
        }
    }
    return false;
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
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, Listed.ProcessId);
    if (!Process)
        return 0;
    // The open handle keeps the id from being reused; a fresh look then shows
    // whether it still names the listed process.
    std::uint64_t StartTime = 0;
    Cardinal ParentProcessId = 0;
    if (!CreationTime(Process, StartTime) || StartTime != Listed.StartTime ||
        !ParentOf(Listed.ProcessId, ParentProcessId) || ParentProcessId != Listed.ParentProcessId) {
        CloseHandle(Process);
        ::SetLastError(kErrorProcessGone);
        return 0;
    }
    return win32::FromHandle(Process);
}

bool GetChildListing(THandle Child, TListedProcess& Listed)
{
    const HANDLE Process = win32::ToHandle(Child);
    TListedProcess Found{GetProcessId(Process), 0, 0};
    if (Found.ProcessId == 0 || !CreationTime(Process, Found.StartTime) || !ChildRunning(Child))
        return false;
    // The handle keeps the id from going to another process, so the entry
    // with that id is the child's.
    ParentOf(Found.ProcessId, Found.ParentProcessId);
    Listed = Found;
    return true;
}

}  // namespace os

}  // namespace cps
