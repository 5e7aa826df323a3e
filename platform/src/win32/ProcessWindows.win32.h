// Closing a process's windows: its top-level windows are enumerated, and
// each visible or console window gets WM_CLOSE, or each window's thread
// WM_QUIT.
#pragma once

#include <cstdint>
#include <vector>

#include <platform/Types.h>

namespace cps {

namespace win32 {

struct TTopLevelWindow {
    THandle Wnd;
    Cardinal ThreadId;   // owning thread
    Cardinal ProcessId;  // owning process
    bool Visible;
    std::uintptr_t Instance;  // module handle of the window's class (GWL_HINSTANCE)
};

// Every top-level window, in the system's order.
std::vector<TTopLevelWindow> EnumTopLevelWindows();
// Posts WM_CLOSE to a window.
bool PostCloseToWindow(THandle Wnd);
// Posts WM_QUIT to a thread.
bool PostQuitToThread(Cardinal ThreadId);
// Loads a library from the system directory only, without error boxes,
// remembers its module handle, frees it again and returns the handle; 0 when
// it cannot be loaded.
std::uintptr_t SystemLibraryModule(const String& Name);

// What CloseProcessWindows hands to CloseWindowsProc for each window.
struct TEnumInfo {
    Cardinal ProcessId;
    bool SendQuit;
    bool Found;  // a window of ProcessId was found and reached
};
// Handles one top-level window for CloseProcessWindows; returns whether to go
// on with the next (always true: every window of the process is handled).
bool CloseWindowsProc(const TTopLevelWindow& Window, TEnumInfo& EnumInfo);
// Whether a window's instance is the console windows' module.
bool IsConsoleWindow(std::uintptr_t Instance);
// The console windows' module, looked up once; 0 when it cannot be loaded.
std::uintptr_t ConsoleWindowModule();
// Posts WM_CLOSE to the visible and console windows of ProcessId, or WM_QUIT
// to the thread of each of its windows; true when it has a top-level window
// that got what was posted, or a hidden one of another kind.
bool CloseProcessWindows(Cardinal ProcessId, bool SendQuit);

}  // namespace win32

}  // namespace cps
