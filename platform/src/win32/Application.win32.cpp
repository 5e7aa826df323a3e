// The main loop is the thread's Windows message queue.
#include <windows.h>

#include <platform/Errors.h>

#include "MainLoop.h"
#include "win32/HandleCast.win32.h"

namespace cps {

namespace mainloop {

namespace {

// Takes the next message. Windows hands out posted messages before input and
// painting, so a steady stream of posted notifications would starve the
// keyboard and the repaints: every other turn, input and painting go first.
bool TakeMessage(MSG& Message)
{
    static bool InputFirst = false;
    InputFirst = !InputFirst;
    if (InputFirst && PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_PAINT))
        return true;
    return PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE) != FALSE;
}

// Windows that hold controls (WS_EX_CONTROLPARENT, as forms are) get the
// keyboard handling of dialogs: Tab moves the focus, Enter reaches the
// window's default action. IsDialogMessage dispatches what it takes.
bool DialogKeyboard(MSG& Message)
{
    if (!Message.hwnd)
        return false;
    const HWND Root = GetAncestor(Message.hwnd, GA_ROOT);
    if (!Root || !(GetWindowLongW(Root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
        return false;
    return IsDialogMessageW(Root, &Message) != FALSE;
}

}  // namespace

TDispatch DispatchOne(TWakeClear)
{
    MSG Message;
    if (!TakeMessage(Message))
        return TDispatch::None;
    if (Message.message == WM_QUIT)
        return TDispatch::Quit;
    if (DialogKeyboard(Message))
        return TDispatch::Dispatched;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
    return TDispatch::Dispatched;
}

TWake WaitForHandleOrMessage(THandle Handle, TApplication::TClock::time_point Deadline)
{
    const HANDLE Native = win32::ToHandle(Handle);
    const DWORD Count = Handle != 0 ? 1 : 0;
    // MWMO_INPUTAVAILABLE: also messages that are already in the queue but
    // were seen by an earlier peek wake the wait.
    const DWORD Result =
        MsgWaitForMultipleObjectsEx(Count, Count ? &Native : nullptr, MillisecondsUntil(Deadline), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    if (Result == WAIT_OBJECT_0 && Count == 1)
        return TWake::Handle;
    if (Result == WAIT_OBJECT_0 + Count)
        return TWake::Message;
    if (Result == WAIT_TIMEOUT)
        return TWake::Timeout;
    RaiseLastOSError(u"MsgWaitForMultipleObjectsEx");
}

THandle WakeHandle()
{
    return 0;
}

}  // namespace mainloop

}  // namespace cps
