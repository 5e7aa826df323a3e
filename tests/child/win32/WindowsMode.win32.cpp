// "windows": one visible and one hidden top-level window of an ordinary
// class, for the window-closing tests. Prints
//   windows VISIBLE_HWND HIDDEN_HWND THREADID
//   ready
// (decimal) and runs a message loop: WM_CLOSE to the visible window ends the
// program with code 10, to the hidden one with 11, WM_QUIT with 12.
#include <windows.h>

#include <string>

#include "ChildOutput.h"
#include "ChildSystem.h"

namespace child {
namespace {

HWND VisibleWindow = nullptr;
HWND HiddenWindow = nullptr;

LRESULT CALLBACK WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_CLOSE) {
        // Ends at once: the test reads the exit code, no window cleanup needed.
        ExitProcess(Wnd == VisibleWindow ? 10 : 11);
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

std::string Number(HWND Wnd)
{
    return std::to_string(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(Wnd) & 0xFFFFFFFFu));
}

}  // namespace

int RunWindows()
{
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSW Class{};
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    Class.lpszClassName = L"CpsChildWindow";
    if (!RegisterClassW(&Class)) {
        EmitLine("RegisterClassW failed, error " + std::to_string(GetLastError()));
        return 3;
    }
    VisibleWindow = CreateWindowExW(0, Class.lpszClassName, L"cps_child visible", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 200, 100, nullptr, nullptr, Instance, nullptr);
    HiddenWindow = CreateWindowExW(0, Class.lpszClassName, L"cps_child hidden", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 200, 100, nullptr, nullptr, Instance, nullptr);
    if (!VisibleWindow || !HiddenWindow) {
        EmitLine("CreateWindowExW failed, error " + std::to_string(GetLastError()));
        return 3;
    }
    ShowWindow(VisibleWindow, SW_SHOWNOACTIVATE);
    EmitLine("windows " + Number(VisibleWindow) + " " + Number(HiddenWindow) + " " +
             std::to_string(GetCurrentThreadId()));
    EmitLine("ready");
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 12;
}

}  // namespace child
