#include <platform/ProcessSnapshot.h>

#include <windows.h>
#include <tlhelp32.h>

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

}  // namespace os

}  // namespace cps
