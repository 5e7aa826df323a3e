// Notification windows are message-only windows (parent HWND_MESSAGE): they
// need no display, are never listed by EnumWindows, and receive posted
// messages through the creating thread's queue.
#include <platform/Messages.h>

#include <windows.h>

#include <platform/Application.h>
#include <platform/Errors.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace {

constexpr wchar_t kClassName[] = L"CpsNotificationWindow";

// What a window's GWLP_USERDATA points to.
struct TWindowRecord {
    TWndMethod Method;
    int Calls = 0;        // calls of Method under way (it may destroy its window)
    bool Destroyed = false;
};

LRESULT CALLBACK NotificationWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* Record = reinterpret_cast<TWindowRecord*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (!Record)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    ++Record->Calls;
    try {
        Record->Method(Message);
    } catch (...) {
        // No C++ exception may cross into the system's dispatch code. The
        // receivers hand their own exceptions over; this is the last line.
        try {
            Application->HandleException(nullptr);
        } catch (...) {
            // A handler that raises itself has nobody left to report to.
        }
    }
    --Record->Calls;
    if (Record->Destroyed && Record->Calls == 0)
        delete Record;
    return Message.Result;
}

ATOM RegisterNotificationClass()
{
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = NotificationWindowProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = kClassName;
    const ATOM Atom = RegisterClassExW(&Class);
    if (Atom == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError(u"RegisterClassEx");
    return Atom;
}

}  // namespace

THandle AllocateHWnd(TWndMethod Method)
{
    static const ATOM Registered = RegisterNotificationClass();
    (void)Registered;
    const HWND Window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!Window)
        RaiseLastOSError(u"CreateWindowEx");
    // Set after creation: the messages of creation itself go to DefWindowProc.
    auto* Record = new TWindowRecord{std::move(Method)};
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Record));
    return win32::FromWindow(Window);
}

void DeallocateHWnd(THandle Wnd)
{
    const HWND Window = win32::ToWindow(Wnd);
    if (Wnd == 0 || !IsWindow(Window))
        return;
    auto* Record = reinterpret_cast<TWindowRecord*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    // Detached first, so that the messages of destruction do not reach the owner.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    DestroyWindow(Window);
    if (!Record)
        return;
    if (Record->Calls > 0)
        Record->Destroyed = true;  // freed when the call under way returns
    else
        delete Record;
}

void DefaultWindowProc(THandle Wnd, TMessage& Message)
{
    Message.Result = DefWindowProcW(win32::ToWindow(Wnd), Message.Msg, Message.WParam, Message.LParam);
}

namespace os {

bool PostWindowMessage(THandle Wnd, Cardinal Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    return PostMessageW(win32::ToWindow(Wnd), Msg, WParam, LParam) != 0;
}

}  // namespace os

}  // namespace cps
