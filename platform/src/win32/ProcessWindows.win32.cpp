#include "win32/ProcessWindows.win32.h"

#include <windows.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace win32 {
namespace {

BOOL CALLBACK AddWindow(HWND Wnd, LPARAM Param)
{
    auto& Windows = *reinterpret_cast<std::vector<TTopLevelWindow>*>(Param);
    DWORD ProcessId = 0;
    const DWORD ThreadId = GetWindowThreadProcessId(Wnd, &ProcessId);
    Windows.push_back(TTopLevelWindow{FromWindow(Wnd), ThreadId, ProcessId, IsWindowVisible(Wnd) != FALSE,
                                      static_cast<std::uintptr_t>(GetWindowLongPtrW(Wnd, GWLP_HINSTANCE))});
    return TRUE;
}

}  // namespace

std::vector<TTopLevelWindow> EnumTopLevelWindows()
{
    std::vector<TTopLevelWindow> Windows;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&Windows));
    return Windows;
}

bool PostCloseToWindow(THandle Wnd)
{
    // PostMessageW would take 0 as the calling thread and HWND_BROADCAST as
    // every top-level window.
    const HWND Window = ToWindow(Wnd);
    if (Window == nullptr || Window == HWND_BROADCAST) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return PostMessageW(Window, WM_CLOSE, 0, 0);
}

bool PostQuitToThread(Cardinal ThreadId)
{
    // No thread has id 0 (Wine would still accept it).
    if (ThreadId == 0) {
        ::SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    return PostThreadMessageW(ThreadId, WM_QUIT, 0, 0);
}

std::uintptr_t SystemLibraryModule(const String& Name)
{
    const UINT OldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    const HMODULE Module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(Name.c_str()), nullptr,
                                          LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Read before SetErrorMode runs, as that call could overwrite the loader's error.
    const DWORD Error = ::GetLastError();
    SetErrorMode(OldMode);
    if (!Module) {
        ::SetLastError(Error);
        return 0;
    }
    // Gives back the reference taken above, so the result serves as an address to compare with a
    // window's instance, not as a handle that keeps the library loaded.
    FreeLibrary(Module);
    return reinterpret_cast<std::uintptr_t>(Module);
}

std::uintptr_t ConsoleWindowModule()
{
    static const std::uintptr_t Module = SystemLibraryModule(u"WINSRV.DLL");
    return Module;
}

bool IsConsoleWindow(std::uintptr_t Instance) { return Instance == ConsoleWindowModule(); }

bool CloseWindowsProc(const TTopLevelWindow& Window, TEnumInfo& EnumInfo)
{
    if (Window.ProcessId != EnumInfo.ProcessId)
        return true;
    // A window counts as found when what it was sent arrived; one that gets
    // nothing (hidden, of another kind) still counts.
    bool Reached = true;
    if (EnumInfo.SendQuit)
        Reached = PostQuitToThread(Window.ThreadId);
    else if (Window.Visible || IsConsoleWindow(Window.Instance))
        Reached = PostCloseToWindow(Window.Wnd);
    EnumInfo.Found = EnumInfo.Found || Reached;
    return true;
}

bool CloseProcessWindows(Cardinal ProcessId, bool SendQuit)
{
    TEnumInfo EnumInfo{ProcessId, SendQuit, false};
    for (const TTopLevelWindow& Window : EnumTopLevelWindows()) {
        if (!CloseWindowsProc(Window, EnumInfo))
            break;
    }
    return EnumInfo.Found;
}

}  // namespace win32

}  // namespace cps
