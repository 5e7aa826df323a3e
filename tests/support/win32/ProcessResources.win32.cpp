#include "support/ProcessResources.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// One entry of the system's handle list (SystemExtendedHandleInformation).
struct THandleEntry {
    PVOID Object;
    ULONG_PTR ProcessId;
    ULONG_PTR Handle;
    ULONG GrantedAccess;
    USHORT CreatorBackTraceIndex;
    USHORT ObjectTypeIndex;
    ULONG Attributes;
    ULONG Reserved;
};
struct THandleList {
    ULONG_PTR Count;
    ULONG_PTR Reserved;
    THandleEntry Handles[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

// The handles of this process in the system's list of all handles: Wine's
// GetProcessHandleCount succeeds with 0, its list is complete.
std::size_t CountInHandleList()
{
    using TQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto Query = reinterpret_cast<TQuery>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!Query)
        return 0;
    std::vector<char> Buffer(1 << 16);
    for (;;) {
        ULONG Needed = 0;
        const LONG Status = Query(kSystemExtendedHandleInformation, Buffer.data(), static_cast<ULONG>(Buffer.size()),
                                  &Needed);
        if (Status == kStatusInfoLengthMismatch) {
            Buffer.resize(std::max<std::size_t>(Buffer.size() * 2, Needed));
            continue;
        }
        if (Status != 0)
            return 0;
        break;
    }
    const auto* List = reinterpret_cast<const THandleList*>(Buffer.data());
    const ULONG_PTR Self = GetCurrentProcessId();
    std::size_t Count = 0;
    for (ULONG_PTR I = 0; I < List->Count; ++I)
        Count += List->Handles[I].ProcessId == Self;
    return Count;
}

}  // namespace

std::size_t OwnThreadCount()
{
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return 0;
    std::size_t Count = 0;
    THREADENTRY32 Entry{};
    Entry.dwSize = sizeof Entry;
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
        Count += Entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(Snapshot);
    return Count;
}

std::size_t OwnHandleCount()
{
    DWORD Count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &Count) && Count > 0)
        return Count;
    return CountInHandleList();
}

}  // namespace testsupport
