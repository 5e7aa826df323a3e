// The main loop is the thread's Windows message queue.
#include <windows.h>

#include <platform/Errors.h>

#include "MainLoop.h"
#include "win32/HandleCast.win32.h"

namespace cps {

namespace mainloop {

TDispatch DispatchOne()
{
    MSG Message;
    if (!PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
        return TDispatch::None;
    if (Message.message == WM_QUIT)
        return TDispatch::Quit;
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
