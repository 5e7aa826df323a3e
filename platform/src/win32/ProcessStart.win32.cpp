// StartProcess: CreateProcessW. With inherited handles, the start-up
// attributes name exactly the three standard handles, so that no other
// inheritable handle of this program reaches the child.
#include <platform/Process.h>

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace os {
namespace {

// Our record is the system's, member for member.
#define CPS_SAME_MEMBER(Member)                                                     \
    static_assert(offsetof(os::STARTUPINFOW, Member) == offsetof(::STARTUPINFOW, Member) && \
                      sizeof(os::STARTUPINFOW::Member) == sizeof(::STARTUPINFOW::Member),   \
                  "STARTUPINFOW member " #Member)
static_assert(sizeof(os::STARTUPINFOW) == sizeof(::STARTUPINFOW), "STARTUPINFOW size");
CPS_SAME_MEMBER(cb);
CPS_SAME_MEMBER(lpReserved);
CPS_SAME_MEMBER(lpDesktop);
CPS_SAME_MEMBER(lpTitle);
CPS_SAME_MEMBER(dwX);
CPS_SAME_MEMBER(dwY);
CPS_SAME_MEMBER(dwXSize);
CPS_SAME_MEMBER(dwYSize);
CPS_SAME_MEMBER(dwXCountChars);
CPS_SAME_MEMBER(dwYCountChars);
CPS_SAME_MEMBER(dwFillAttribute);
CPS_SAME_MEMBER(dwFlags);
CPS_SAME_MEMBER(wShowWindow);
CPS_SAME_MEMBER(cbReserved2);
CPS_SAME_MEMBER(lpReserved2);
CPS_SAME_MEMBER(hStdInput);
CPS_SAME_MEMBER(hStdOutput);
CPS_SAME_MEMBER(hStdError);
#undef CPS_SAME_MEMBER

// The handle list of the start-up attributes; each handle once.
std::vector<HANDLE> InheritedHandles(const STARTUPINFOW& StartupInfo)
{
    std::vector<HANDLE> Handles;
    for (const std::uintptr_t Field : {StartupInfo.hStdInput, StartupInfo.hStdOutput, StartupInfo.hStdError}) {
        const HANDLE Handle = reinterpret_cast<HANDLE>(Field);
        if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE)
            continue;
        bool Listed = false;
        for (const HANDLE Other : Handles)
            Listed = Listed || Other == Handle;
        if (!Listed)
            Handles.push_back(Handle);
    }
    return Handles;
}

// The priority class among the creation flags; 0 for none. With several the
// lowest wins, as CreateProcessW does.
DWORD PriorityClassOf(Cardinal CreationFlags)
{
    for (const DWORD Class : {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                              ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS})
        if (CreationFlags & Class)
            return Class;
    return 0;
}

// A PROC_THREAD_ATTRIBUTE_LIST holding a handle list; deleted with the object.
class THandleListAttribute {
public:
    bool Create(std::vector<HANDLE>& Handles)
    {
        SIZE_T Size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &Size);
        FStorage.resize(Size);
        auto* List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FStorage.data());
        if (!InitializeProcThreadAttributeList(List, 1, 0, &Size))
            return false;
        FList = List;
        return UpdateProcThreadAttribute(FList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Handles.data(),
                                         Handles.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~THandleListAttribute()
    {
        if (FList)
            DeleteProcThreadAttributeList(FList);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return FList; }

private:
    std::vector<char> FStorage;
    LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

}  // namespace

bool StartProcess(const char16_t* ApplicationName, char16_t* CommandLine, bool InheritHandles,
                  Cardinal CreationFlags, const char16_t* Environment, const char16_t* CurrentDirectory,
                  const STARTUPINFOW& StartupInfo, PROCESS_INFORMATION& ProcessInformation)
{
    STARTUPINFOEXW Info{};
    std::memcpy(&Info.StartupInfo, &StartupInfo, sizeof(::STARTUPINFOW));
    Info.StartupInfo.cb = sizeof Info;

    // Only the standard handles are ever inherited; with none to pass,
    // nothing is.
    std::vector<HANDLE> Handles;
    if (InheritHandles && (StartupInfo.dwFlags & kStartfUseStdHandles))
        Handles = InheritedHandles(StartupInfo);
    THandleListAttribute Attribute;
    if (!Handles.empty()) {
        if (!Attribute.Create(Handles))
            return false;
        Info.lpAttributeList = Attribute.List();
    }

    DWORD Flags = CreationFlags | EXTENDED_STARTUPINFO_PRESENT;
    if (Environment)
        Flags |= CREATE_UNICODE_ENVIRONMENT;  // our blocks are always UTF-16
    ::PROCESS_INFORMATION Created{};
    if (!CreateProcessW(reinterpret_cast<LPCWSTR>(ApplicationName), reinterpret_cast<LPWSTR>(CommandLine), nullptr,
                        nullptr, Handles.empty() ? FALSE : TRUE, Flags,
                        const_cast<char16_t*>(Environment), reinterpret_cast<LPCWSTR>(CurrentDirectory),
                        &Info.StartupInfo, &Created))
        return false;
    // Wine ignores the priority class among the creation flags; where it
    // did not take, it is set now (on Windows it always has).
    const DWORD Class = PriorityClassOf(CreationFlags);
    if (Class != 0 && GetPriorityClass(Created.hProcess) != Class)
        SetPriorityClass(Created.hProcess, Class);
    ProcessInformation.hProcess = win32::FromHandle(Created.hProcess);
    ProcessInformation.hThread = win32::FromHandle(Created.hThread);
    ProcessInformation.dwProcessId = Created.dwProcessId;
    ProcessInformation.dwThreadId = Created.dwThreadId;
    return true;
}

}  // namespace os

}  // namespace cps
