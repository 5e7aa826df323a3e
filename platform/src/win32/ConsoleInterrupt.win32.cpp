// InterruptProcess: a Ctrl+C event in the console of a child on pipes.
//
// Windows' own command interpreter takes the event itself and stops the
// rest of its command line while the program in front ends. Under Wine the
// interpreter has no handler for it and ends with the program, and an event
// sent to a process group reaches nobody; there the event goes to the
// programs on the console other than the child, by running each one's
// Ctrl+C routine in a thread of its own, as the console itself does for
// every program on it (the child itself only when it is alone there).
#include <platform/Terminal.h>

#include <windows.h>

#include <vector>

namespace cps {

namespace os {

namespace {

bool UnderWine()
{
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll != nullptr && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

// The routine that a program's console runs in it for a Ctrl+C event; it
// sits at the same address in every program of this one's kind.
LPTHREAD_START_ROUTINE CtrlRoutine()
{
    const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll");
    return Kernel == nullptr ? nullptr
                             : reinterpret_cast<LPTHREAD_START_ROUTINE>(
                                   reinterpret_cast<void*>(GetProcAddress(Kernel, "CtrlRoutine")));
}

bool SameKindAsThisProgram(HANDLE Process)
{
    BOOL Other = FALSE;
    BOOL Own = FALSE;
    return IsWow64Process(Process, &Other) && IsWow64Process(GetCurrentProcess(), &Own) && Other == Own;
}

// Runs the Ctrl+C routine in process Id.
bool RunCtrlRoutine(LPTHREAD_START_ROUTINE Routine, DWORD Id)
{
    const HANDLE Process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_WRITE | PROCESS_VM_READ,
                                       FALSE, Id);
    if (Process == nullptr)
        return false;
    HANDLE Thread = nullptr;
    if (SameKindAsThisProgram(Process))
        Thread = CreateRemoteThread(Process, nullptr, 0, Routine,
                                    reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_C_EVENT)), 0, nullptr);
    else
        SetLastError(ERROR_NOT_SUPPORTED);
    const DWORD Error = ::GetLastError();
    if (Thread)
        ::CloseHandle(Thread);
    ::CloseHandle(Process);
    SetLastError(Error);
    return Thread != nullptr;
}

// The programs in front of the child on the console this program has joined:
// all on it but the child and this program; the child when it is alone.
std::vector<DWORD> ProgramsInFront(DWORD ChildId)
{
    std::vector<DWORD> List(64);
    DWORD Count = GetConsoleProcessList(List.data(), static_cast<DWORD>(List.size()));
    if (Count > List.size()) {
        List.resize(Count);
        Count = GetConsoleProcessList(List.data(), static_cast<DWORD>(List.size()));
    }
    List.resize(Count <= List.size() ? Count : 0);
    std::vector<DWORD> Programs;
    for (const DWORD Id : List)
        if (Id != ChildId && Id != GetCurrentProcessId())
            Programs.push_back(Id);
    if (Programs.empty())
        Programs.push_back(ChildId);
    return Programs;
}

bool InterruptProgramsInFront(DWORD ChildId)
{
    const LPTHREAD_START_ROUTINE Routine = CtrlRoutine();
    if (Routine == nullptr)
        return false;
    bool Sent = false;
    DWORD Error = ERROR_SUCCESS;
    for (const DWORD Id : ProgramsInFront(ChildId)) {
        if (RunCtrlRoutine(Routine, Id))
            Sent = true;
        else
            Error = ::GetLastError();
    }
    if (!Sent)
        SetLastError(Error == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : Error);
    return Sent;
}

}  // namespace

bool InterruptProcess(THandle, Cardinal ProcessId)
{
    // A console can only be given a Ctrl+C from inside: this program joins
    // the child's console for the moment of the call, ignoring the event
    // itself. One with a console of its own would lose it, so it cannot.
    if (GetConsoleWindow() != nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!AttachConsole(ProcessId))
        return false;
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool Sent = UnderWine() ? InterruptProgramsInFront(ProcessId) : GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    const DWORD Error = ::GetLastError();
    FreeConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (!Sent)
        SetLastError(Error);
    return Sent;
}

}  // namespace os

}  // namespace cps
