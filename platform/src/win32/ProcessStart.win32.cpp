// StartProcess: CreateProcessW. With inherited handles, the start-up
// attributes name exactly the three standard handles, so that no other
// inheritable handle of this program reaches the child.
#include <platform/Process.h>
#include <platform/Terminal.h>

#include <windows.h>

#include <utility>
#include <vector>

#include "win32/HandleCast.win32.h"
#include "win32/Terminal.win32.h"

namespace cps {

namespace os {
namespace {

// The handle list of the start-up attributes; each handle once.
std::vector<HANDLE> InheritedHandles(const ::STARTUPINFOW& StartupInfo)
{
    std::vector<HANDLE> Handles;
    for (const HANDLE Handle : {StartupInfo.hStdInput, StartupInfo.hStdOutput, StartupInfo.hStdError}) {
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

// PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, which older headers lack.
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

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

// A PROC_THREAD_ATTRIBUTE_LIST holding one attribute (a handle list or a
// pseudo console); deleted with the object.
class TStartAttribute {
public:
    bool Create(DWORD_PTR Attribute, void* Value, SIZE_T ValueSize)
    {
        SIZE_T Size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &Size);
        FStorage.resize(Size);
        auto* List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FStorage.data());
        if (!InitializeProcThreadAttributeList(List, 1, 0, &Size))
            return false;
        FList = List;
        return UpdateProcThreadAttribute(FList, 0, Attribute, Value, ValueSize, nullptr, nullptr);
    }
    ~TStartAttribute()
    {
        if (FList)
            DeleteProcThreadAttributeList(FList);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return FList; }

private:
    std::vector<char> FStorage;
    LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

// A job object for a child's tree that lets a process leave it when it asks
// to (CREATE_BREAKAWAY_FROM_JOB), as a program that starts a process of its
// own on purpose expects; none when not wanted or it cannot be made.
class TOwnedJob {
public:
    explicit TOwnedJob(bool Wanted)
    {
        if (!Wanted)
            return;
        FJob = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
        Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        if (FJob && !SetInformationJobObject(FJob, JobObjectExtendedLimitInformation, &Limits, sizeof Limits))
            Close();
    }
    ~TOwnedJob() { Close(); }
    TOwnedJob(const TOwnedJob&) = delete;
    TOwnedJob& operator=(const TOwnedJob&) = delete;
    explicit operator bool() const { return FJob != nullptr; }
    HANDLE Get() const { return FJob; }
    HANDLE Release() { return std::exchange(FJob, nullptr); }
    void Close()
    {
        if (FJob)
            ::CloseHandle(std::exchange(FJob, nullptr));
    }

private:
    HANDLE FJob = nullptr;
};

// The start-up record of Request.
::STARTUPINFOW StartupRecord(const TStartRequest& Request)
{
    ::STARTUPINFOW Record{};
    Record.cb = sizeof Record;
    SetWindowMembers(Record, Request.Window);
    if (Request.RedirectStandardHandles) {
        Record.dwFlags |= STARTF_USESTDHANDLES;
        Record.hStdInput = win32::ToHandle(Request.StandardInput);
        Record.hStdOutput = win32::ToHandle(Request.StandardOutput);
        Record.hStdError = win32::ToHandle(Request.StandardError);
    }
    return Record;
}

}  // namespace

bool StartProcess(const TStartRequest& Request, PROCESS_INFORMATION& ProcessInformation)
{
    STARTUPINFOEXW Info{};
    Info.StartupInfo = StartupRecord(Request);
    Info.StartupInfo.cb = sizeof Info;

    // Only the standard handles are ever inherited; with none to pass,
    // nothing is. A child on a pseudo console gets its handles from there.
    std::vector<HANDLE> Handles;
    const TPseudoTerminal* const Terminal = Request.Terminal;
    if (Request.RedirectStandardHandles && !Terminal)
        Handles = InheritedHandles(Info.StartupInfo);
    TStartAttribute Attribute;
    if (Terminal) {
        // Standard handles of none at all: without the flag a console child
        // would take this program's handles where they are no console's
        // (pipes, files) instead of the pseudo console's.
        Info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        Info.StartupInfo.hStdInput = Info.StartupInfo.hStdOutput = Info.StartupInfo.hStdError = nullptr;
        if (!Attribute.Create(kPseudoConsoleAttribute, Terminal->Impl().Console, sizeof(void*)))
            return false;
        Info.lpAttributeList = Attribute.List();
    } else if (!Handles.empty()) {
        if (!Attribute.Create(PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Handles.data(), Handles.size() * sizeof(HANDLE)))
            return false;
        Info.lpAttributeList = Attribute.List();
    }

    DWORD Flags = Request.CreationFlags | EXTENDED_STARTUPINFO_PRESENT;
    if (Request.Environment)
        Flags |= CREATE_UNICODE_ENVIRONMENT;  // our blocks are always UTF-16
    // The child joins its job before it runs, so that all it starts does too.
    TOwnedJob Job(Request.HoldTree);
    if (Job)
        Flags |= CREATE_SUSPENDED;
    ::PROCESS_INFORMATION Created{};
    if (!CreateProcessW(reinterpret_cast<LPCWSTR>(Request.ApplicationName), reinterpret_cast<LPWSTR>(Request.CommandLine),
                        nullptr, nullptr, Handles.empty() ? FALSE : TRUE, Flags,
                        const_cast<char16_t*>(Request.Environment), reinterpret_cast<LPCWSTR>(Request.CurrentDirectory),
                        &Info.StartupInfo, &Created))
        return false;
    if (Job) {
        // A job of this program's own may take no other (before Windows 8):
        // the child then runs without, its tree held by the parent links.
        if (!AssignProcessToJobObject(Job.Get(), Created.hProcess))
            Job.Close();
        if (!(Request.CreationFlags & CREATE_SUSPENDED) && ResumeThread(Created.hThread) == static_cast<DWORD>(-1)) {
            const DWORD Error = ::GetLastError();
            ::TerminateProcess(Created.hProcess, 1);
            ::CloseHandle(Created.hThread);
            ::CloseHandle(Created.hProcess);
            ::SetLastError(Error);
            return false;
        }
    }
    // Wine ignores the priority class among the creation flags; where it
    // did not take, it is set now (on Windows it always has).
    const DWORD Class = PriorityClassOf(Request.CreationFlags);
    if (Class != 0 && GetPriorityClass(Created.hProcess) != Class)
        SetPriorityClass(Created.hProcess, Class);
    ProcessInformation.hProcess = win32::FromHandle(Created.hProcess);
    ProcessInformation.hThread = win32::FromHandle(Created.hThread);
    ProcessInformation.dwProcessId = Created.dwProcessId;
    ProcessInformation.dwThreadId = Created.dwThreadId;
    ProcessInformation.hTree = win32::FromHandle(Job.Release());
    return true;
}

}  // namespace os

}  // namespace cps
