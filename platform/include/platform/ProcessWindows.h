// The top-level windows of processes, and asking them to close.
//
// On Linux a console child's window is its terminal: each live process is
// listed as one hidden top-level window (Wnd and ThreadId are its pid) whose
// instance is what SystemLibraryModule(u"WINSRV.DLL") returns there, a fixed
// non-zero value; closing it sends SIGHUP, asking its thread to quit sends
// SIGTERM.
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps {

namespace os {

struct TTopLevelWindow {
    THandle Wnd;
    Cardinal ThreadId;   // owning thread (Linux: the process id)
    Cardinal ProcessId;  // owning process
    bool Visible;
    std::uintptr_t Instance;  // module handle of the window's class (GWL_HINSTANCE)
};

// Every top-level window, in the system's order.
std::vector<TTopLevelWindow> EnumTopLevelWindows();
// Posts WM_CLOSE to a window (Linux: SIGHUP to its process).
bool PostCloseToWindow(THandle Wnd);
// Posts WM_QUIT to a thread (Linux: SIGTERM to the process).
bool PostQuitToThread(Cardinal ThreadId);
// Loads a library from the system directory only, without error boxes,
// remembers its module handle, frees it again and returns the handle; 0 when
// it cannot be loaded.
std::uintptr_t SystemLibraryModule(const String& Name);

}  // namespace os

}  // namespace cps
