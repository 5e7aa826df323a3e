#include "win32/Window.win32.h"

#include <algorithm>

#include <platform/Application.h>
#include <platform/Errors.h>

#include "win32/Scale.win32.h"

namespace cps::gui::win32 {

namespace {

const wchar_t* Wide(const String& Text)
{
    return reinterpret_cast<const wchar_t*>(Text.c_str());
}

// Child windows are told apart by their ids in WM_COMMAND; ids start above
// IDOK and IDCANCEL, which the dialog keys (Enter, Esc) send to the form.
int NextControlId()
{
    static int Id = 100;
    return Id++;
}

}  // namespace

COLORREF ToColorRef(TColor Color)
{
    if (Color & kSystemColor)
        return GetSysColor(static_cast<int>(Color & 0xFF));
    return RGB(RedOf(Color), GreenOf(Color), BlueOf(Color));
}

void HandleCallbackException()
{
    try {
        Application->HandleException(nullptr);
    } catch (...) {
        // A handler that raises itself has nobody left to report to.
    }
}

TWin32Window::~TWin32Window()
{
    if (FHandle) {
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
    if (FFont)
        DeleteObject(FFont);
    ReleaseBrush();
}

TWin32Window* TWin32Window::FromHandle(HWND Window)
{
    if (!Window)
        return nullptr;
    // Only windows of our own classes and controls carry the pointer; the
    // check keeps foreign windows (another program's, or a combo box's own
    // edit) from being read as ours.
    const HINSTANCE Instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Window, GWLP_HINSTANCE));
    if (Instance != GetModuleHandleW(nullptr))
        return nullptr;
    return reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

HWND TWin32Window::HandleOf(const TNativeControl& Control)
{
    const auto* Window = dynamic_cast<const TWin32Window*>(&Control);
    return Window ? Window->FHandle : nullptr;
}

void TWin32Window::CreateHandle(DWORD ExStyle, const wchar_t* ClassName, DWORD Style, HWND Parent,
                                void* CreateParam)
{
    const bool Child = Parent != nullptr;
    const HMENU Id = Child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())) : nullptr;
    const HWND Window = CreateWindowExW(ExStyle, ClassName, L"", Style | (Child ? WS_CHILD : 0), 0, 0, 0, 0,
                                        Parent, Id, GetModuleHandleW(nullptr), CreateParam);
    if (!Window)
        RaiseLastOSError(u"CreateWindowEx");
    AttachHandle(Window);
}

void TWin32Window::AttachHandle(HWND Window)
{
    FHandle = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TWin32Window::RecreateHandle(DWORD Style)
{
    const HWND Old = FHandle;
    const HWND Parent = GetParent(Old);
    wchar_t ClassName[64];
    if (!GetClassNameW(Old, ClassName, std::size(ClassName)))
        RaiseLastOSError(u"GetClassName");
    RECT Bounds;
    GetWindowRect(Old, &Bounds);
    MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&Bounds), 2);
    const DWORD OldStyle = static_cast<DWORD>(GetWindowLongW(Old, GWL_STYLE));
    const DWORD Kept = OldStyle & (WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_CHILD);
    const HWND Window = CreateWindowExW(static_cast<DWORD>(GetWindowLongW(Old, GWL_EXSTYLE)), ClassName, L"",
                                        Style | Kept, Bounds.left, Bounds.top, Bounds.right - Bounds.left,
                                        Bounds.bottom - Bounds.top, Parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(Old))),
                                        GetModuleHandleW(nullptr), nullptr);
    if (!Window)
        RaiseLastOSError(u"CreateWindowEx");
    const String Text = HandleText();
    const bool HadFocus = GetFocus() == Old;
    SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    // Right after the old one in the z-order, which is the tab order.
    SetWindowPos(Window, Old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongPtrW(Old, GWLP_USERDATA, 0);
    DestroyWindow(Old);
    AttachHandle(Window);
    SetHandleText(Text);
    if (HadFocus)
        ::SetFocus(Window);
}

void TWin32Window::SetWindowBounds(const TRect& Bounds)
{
    const RECT Screen = ToScreen(Bounds);
    SetWindowPos(FHandle, nullptr, Screen.left, Screen.top, Screen.right - Screen.left, Screen.bottom - Screen.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::SetHandleText(const String& Text)
{
    ::SetWindowTextW(FHandle, Wide(Text));
}

String TWin32Window::HandleText() const
{
    const int Length = GetWindowTextLengthW(FHandle);
    if (Length <= 0)
        return String();
    String Text(static_cast<std::size_t>(Length) + 1, u'\0');
    const int Copied = GetWindowTextW(FHandle, reinterpret_cast<wchar_t*>(Text.data()), Length + 1);
    Text.resize(static_cast<std::size_t>(std::max(Copied, 0)));
    return Text;
}

void TWin32Window::SetWindowFont(const TFont& Font)
{
    LOGFONTW Log{};
    Log.lfHeight = ToScreen(Font.Height());
    Log.lfWeight = FW_NORMAL;
    Log.lfCharSet = Font.Charset();
    Log.lfOutPrecision = OUT_DEFAULT_PRECIS;
    Log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    Log.lfQuality = DEFAULT_QUALITY;
    switch (Font.Pitch()) {
    case fpFixed: Log.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
    case fpVariable: Log.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpDefault: Log.lfPitchAndFamily = DEFAULT_PITCH; break;
    }
    const std::size_t NameLength = std::min<std::size_t>(Font.Name().size(), LF_FACESIZE - 1);
    std::copy_n(Font.Name().data(), NameLength, Log.lfFaceName);
    const HFONT NewFont = CreateFontIndirectW(&Log);
    if (!NewFont)
        RaiseLastOSError(u"CreateFontIndirect");
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(NewFont), TRUE);
    if (FFont)
        DeleteObject(FFont);
    FFont = NewFont;
    FTextColor = ToColorRef(Font.Color());
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32Window::SetWindowColor(TColor Color)
{
    ReleaseBrush();
    if (Color & kSystemColor) {
        FBrush = GetSysColorBrush(static_cast<int>(Color & 0xFF));
    } else {
        FBrush = CreateSolidBrush(ToColorRef(Color));
        if (!FBrush)
            RaiseLastOSError(u"CreateSolidBrush");
        FOwnsBrush = true;
    }
    FBackColor = ToColorRef(Color);
    FHasColors = true;
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32Window::ReleaseBrush()
{
    if (FOwnsBrush && FBrush)
        DeleteObject(FBrush);
    FBrush = nullptr;
    FOwnsBrush = false;
}

HBRUSH TWin32Window::ControlColor(HDC Dc) const
{
    if (!FHasColors)
        return nullptr;
    SetTextColor(Dc, FTextColor);
    SetBkColor(Dc, FBackColor);
    return FBrush;
}

void TWin32Window::SetWindowVisible(bool Visible)
{
    ShowWindow(FHandle, Visible ? SW_SHOWNA : SW_HIDE);
}

void TWin32Window::SetWindowEnabled(bool Enabled)
{
    EnableWindow(FHandle, Enabled);
}

void TWin32Window::FocusWindow()
{
    ::SetFocus(FHandle);
}

bool TWin32Window::WindowFocused() const
{
    return FHandle && GetFocus() == FHandle;
}

}  // namespace cps::gui::win32
