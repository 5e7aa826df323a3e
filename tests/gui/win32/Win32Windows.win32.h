// Finding the real windows behind the window layer's objects, so that tests
// can drive them as the user's keyboard does: by posting key messages.
#pragma once

// The window layer's headers first: <windows.h> defines some of their names
// as macros.
#include <platform/gui/Forms.h>

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport::win32 {

// The top-level window of Form (found by its caption among this thread's
// windows); nullptr when it has none.
HWND FormWindow(const cps::TForm& Form);
// The children of Window whose class is ClassName (e.g. L"Edit"), in tab order.
std::vector<HWND> ChildWindows(HWND Window, const wchar_t* ClassName);
// The child of Form's window that shows Control: same class and bounds.
HWND ControlWindow(const cps::TControl& Control);

// Posts the characters as WM_CHAR, as typing them does.
void PostText(HWND Window, const std::wstring& Text);
// Posts WM_KEYDOWN and WM_KEYUP of one virtual key.
void PostKey(HWND Window, WPARAM VirtualKey);

// Rectangle of Window in its parent's client coordinates.
RECT ChildRect(HWND Window);

}  // namespace testsupport::win32
