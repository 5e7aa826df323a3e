#include "support/ProcessResources.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <string>

namespace testsupport {

namespace {

// How many handle values in a row may be unused before the search of the
// table ends. Handles take the lowest free slot, so a longer gap only comes
// after that many handles were closed under one that stays open.
constexpr std::uintptr_t kLongestGap = 1024;

// The handles of this process, found by asking about each handle value (they
// are multiples of four) until a long run of unused ones. Only this process's
// own table is looked at: Wine answers GetProcessHandleCount with 0, and the
// system's list of all handles (NtQuerySystemInformation) crashes Wine's
// server when it meets a process whose handle table is empty, as one that
// starts or ends, taking every program of the session with it.
std::size_t CountOwnHandleValues()
{
    std::size_t Count = 0;
    std::uintptr_t Unused = 0;
    for (std::uintptr_t Value = 4; Unused < kLongestGap; Value += 4) {
        DWORD Flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(Value), &Flags)) {
            ++Count;
            Unused = 0;
        } else {
            ++Unused;
        }
    }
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
    // Thread32First fails unless dwSize is set beforehand.
    Entry.dwSize = sizeof Entry;
    // The snapshot covers the threads of the whole system, so each owner is compared.
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
        Count += Entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(Snapshot);
    return Count;
}

std::string OwnThreadNames()
{
    // GetThreadDescription came with Windows 10 1607; without it the ids alone.
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll");
    const auto Describe = Kernel ? reinterpret_cast<TGetThreadDescription>(reinterpret_cast<void*>(
                                       GetProcAddress(Kernel, "GetThreadDescription")))
                                 : nullptr;
    std::string Names;
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return Names;
    THREADENTRY32 Entry{};
    Entry.dwSize = sizeof Entry;
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry)) {
        if (Entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        std::string Name;
        const HANDLE Thread = Describe ? OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, Entry.th32ThreadID)
                                       : nullptr;
        if (Thread) {
            PWSTR Text = nullptr;
            if (SUCCEEDED(Describe(Thread, &Text)) && Text) {
                const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
                if (Size > 1) {
                    Name.resize(static_cast<std::size_t>(Size));
                    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Name.data(), Size, nullptr, nullptr);
                    Name.resize(static_cast<std::size_t>(Size - 1));
                }
                LocalFree(Text);
            }
            CloseHandle(Thread);
        }
        Names += (Names.empty() ? "" : ", ") + std::to_string(Entry.th32ThreadID) + " " + Name;
    }
    CloseHandle(Snapshot);
    return Names;
}

std::size_t OwnHandleCount()
{
    DWORD Count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &Count) && Count > 0)
        return Count;
    return CountOwnHandleValues();
}

}  // namespace testsupport
