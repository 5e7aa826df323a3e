// A console process's window is its terminal: every live process counts as
// one hidden top-level window of the console module, closed by SIGHUP; its
// thread is asked to quit by SIGTERM.
#include <platform/Errors.h>
#include <platform/ProcessWindows.h>

#include <signal.h>

#include <cerrno>
#include <climits>

#include "linux/ProcessList.linux.h"

namespace cps {

namespace os {
namespace {

// What SystemLibraryModule returns for the console's module, and the instance
// of every process's window: a fixed value that is no real module.
constexpr std::uintptr_t kConsoleModule = 0x7C0E0000;

bool EqualsAsciiIgnoringCase(const String& A, const char* B)
{
    std::size_t I = 0;
    for (; I < A.size() && B[I]; ++I) {
        char16_t C = A[I];
        if (C >= u'a' && C <= u'z')
            C = static_cast<char16_t>(C - u'a' + u'A');
        char D = B[I];
        if (D >= 'a' && D <= 'z')
            D = static_cast<char>(D - 'a' + 'A');
        if (C != static_cast<char16_t>(D))
            return false;
    }
    return I == A.size() && B[I] == '\0';
}

bool SendSignal(Cardinal ProcessId, int Signal)
{
    // 0 and values that become negative pids would name groups of processes.
    if (ProcessId == 0 || ProcessId > static_cast<Cardinal>(INT_MAX)) {
        SetLastError(ESRCH);
        return false;
    }
    if (kill(static_cast<pid_t>(ProcessId), Signal) != 0) {
        SetLastError(static_cast<Cardinal>(errno));
        return false;
    }
    return true;
}

}  // namespace

std::vector<TTopLevelWindow> EnumTopLevelWindows()
{
    std::vector<TTopLevelWindow> Windows;
    std::vector<posix::TProcStat> Processes;
    if (!posix::ReadProcessList(Processes))
        return Windows;
    for (const posix::TProcStat& Process : Processes) {
        if (Process.State == 'Z' || Process.State == 'X')
            continue;  // ended, only not yet reaped
        const auto Id = static_cast<Cardinal>(Process.Pid);
        Windows.push_back(TTopLevelWindow{Id, Id, Id, false, kConsoleModule});
    }
    return Windows;
}

bool PostCloseToWindow(THandle Wnd)
{
    return SendSignal(Wnd, SIGHUP);
}

bool PostQuitToThread(Cardinal ThreadId)
{
    return SendSignal(ThreadId, SIGTERM);
}

std::uintptr_t SystemLibraryModule(const String& Name)
{
    if (EqualsAsciiIgnoringCase(Name, "WINSRV.DLL"))
        return kConsoleModule;
    SetLastError(ENOENT);
    return 0;
}

}  // namespace os

}  // namespace cps
