#include "Win32Windows.win32.h"

namespace testsupport::win32 {

namespace {

std::wstring ClassOf(HWND Window)
{
    wchar_t Name[64];
    const int Length = GetClassNameW(Window, Name, 64);
    return std::wstring(Name, Length > 0 ? Length : 0);
}

std::wstring TextOf(HWND Window)
{
    wchar_t Text[256];
    const int Length = GetWindowTextW(Window, Text, 256);
    return std::wstring(Text, Length > 0 ? Length : 0);
}

struct TFormSearch {
    std::wstring Caption;
    HWND Found = nullptr;
};

BOOL CALLBACK MatchForm(HWND Window, LPARAM Param)
{
    auto& Search = *reinterpret_cast<TFormSearch*>(Param);
    if (ClassOf(Window) == L"CpsForm" && TextOf(Window) == Search.Caption) {
        Search.Found = Window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FormWindow(const cps::TForm& Form)
{
    TFormSearch Search;
    const cps::String Caption = Form.Caption();
    Search.Caption.assign(Caption.begin(), Caption.end());
    EnumThreadWindows(GetCurrentThreadId(), MatchForm, reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

std::vector<HWND> ChildWindows(HWND Window, const wchar_t* ClassName)
{
    std::vector<HWND> Found;
    for (HWND Child = GetWindow(Window, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassOf(Child).c_str(), ClassName) == 0)
            Found.push_back(Child);
    }
    return Found;
}

RECT ChildRect(HWND Window)
{
    RECT Rect;
    GetWindowRect(Window, &Rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(Window), reinterpret_cast<POINT*>(&Rect), 2);
    return Rect;
}

HWND ControlWindow(const cps::TControl& Control)
{
    const cps::TForm* Form = Control.ParentForm();
    const HWND FormHandle = Form ? FormWindow(*Form) : nullptr;
    if (!FormHandle)
        return nullptr;
    for (HWND Child = GetWindow(FormHandle, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        // A test program is not dpi aware: the system shows it at 96 dpi,
        // where window pixels are design pixels.
        const RECT Rect = ChildRect(Child);
        if (Rect.left == Control.Left() && Rect.top == Control.Top() && Rect.right - Rect.left == Control.Width() &&
            Rect.bottom - Rect.top == Control.Height())
            return Child;
    }
    return nullptr;
}

void PostText(HWND Window, const std::wstring& Text)
{
    for (wchar_t Character : Text)
        PostMessageW(Window, WM_CHAR, Character, 1);
}

void PostKey(HWND Window, WPARAM VirtualKey)
{
    const LPARAM Scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(VirtualKey), MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(Window, WM_KEYDOWN, VirtualKey, Scan | 1);
    PostMessageW(Window, WM_KEYUP, VirtualKey, Scan | 1 | (1 << 30) | (1u << 31));
}

}  // namespace testsupport::win32
