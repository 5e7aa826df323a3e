#include <process/ProcessTermination.h>

#include <algorithm>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/ProcessSnapshot.h>
#include <platform/ProcessWindows.h>

#include <process/ConsoleProcess.h>

namespace cps {

namespace {

// A snapshot that cannot be taken is retried this often before the tree
// collected so far is taken as it is, rather than retrying for ever.
constexpr int SnapshotAttempts = 10;

}  // namespace

bool KillProcess(Cardinal ProcessId)
{
    THandle Process = os::OpenProcessForTerminate(ProcessId);
    if (Process == 0)
        RaiseLastOSError(u"OpenProcess");
    const bool Killed = os::TerminateProcess(Process, 0);
    CloseAndClear(Process);
    return Killed;
}

void CollectProcessTree(Cardinal RootId, TProcessArray& List)
{
    List.assign(1, RootId);
    std::vector<os::TProcessEntry> Snapshot;
    int Failures = 0;
    for (std::size_t I = 0; I < List.size();) {
        if (!os::SnapshotProcesses(Snapshot) || Snapshot.empty()) {
            if (++Failures == SnapshotAttempts)
                return;
            continue;
        }
        Failures = 0;
        for (const os::TProcessEntry& Entry : Snapshot) {
            // Ids already listed are skipped: a reused id could otherwise make
            // the walk go round in a cycle.
            if (Entry.ParentProcessId == List[I] && Entry.ProcessId != List[I] &&
                std::find(List.begin(), List.end(), Entry.ProcessId) == List.end())
                List.push_back(Entry.ProcessId);
        }
        ++I;
    }
}

bool KillProcessTree(Cardinal ProcessId)
{
    TProcessArray List;
    CollectProcessTree(ProcessId, List);
    bool Result = true;
    for (auto It = List.rbegin(); It != List.rend() && Result; ++It) {
        THandle Process = os::OpenProcessForTerminate(*It);
        Result = Process != 0;
        if (Result) {
            Result = os::TerminateProcess(Process, 0);
            Result = CloseAndClear(Process) && Result;
        }
    }
    return Result;
}

std::uintptr_t ConsoleWindowModule()
{
    static const std::uintptr_t Module = os::SystemLibraryModule(u"WINSRV.DLL");
    return Module;
}

bool IsConsoleWindow(std::uintptr_t Instance) { return Instance == ConsoleWindowModule(); }

bool CloseWindowsProc(const os::TTopLevelWindow& Window, TEnumInfo& EnumInfo)
{
    if (Window.ProcessId != EnumInfo.ProcessId)
        return true;
    // A window counts as found when what it was sent arrived; one that gets
    // nothing (hidden, of another kind) still counts.
    bool Reached = true;
    if (EnumInfo.SendQuit)
        Reached = os::PostQuitToThread(Window.ThreadId);
    else if (Window.Visible || IsConsoleWindow(Window.Instance))
        Reached = os::PostCloseToWindow(Window.Wnd);
    EnumInfo.Found = EnumInfo.Found || Reached;
    return true;
}

bool CloseProcessWindows(Cardinal ProcessId, bool SendQuit)
{
    TEnumInfo EnumInfo{ProcessId, SendQuit, false};
    for (const os::TTopLevelWindow& Window : os::EnumTopLevelWindows()) {
        if (!CloseWindowsProc(Window, EnumInfo))
            break;
    }
    return EnumInfo.Found;
}

void TConsoleProcess::Terminate()
{
    EnsureStarted();
    KillProcess(FProcessInfo.dwProcessId);
}

void TConsoleProcess::TerminateTree()
{
    EnsureStarted();
    KillProcessTree(FProcessInfo.dwProcessId);
}

bool TConsoleProcess::CloseApplication(bool SendQuit)
{
    EnsureStarted();
    return CloseProcessWindows(FProcessInfo.dwProcessId, SendQuit);
}

}  // namespace cps
