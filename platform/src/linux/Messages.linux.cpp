// Notification windows are entries of the main-thread queue: an id that
// routes posted messages to the owner's method.
#include <platform/Messages.h>

#include "linux/MessageQueue.linux.h"

namespace cps {

THandle AllocateHWnd(TWndMethod Method)
{
    return posix::TMessageQueue::Instance().AddWindow(std::move(Method));
}

void DeallocateHWnd(THandle Wnd)
{
    if (Wnd != 0)
        posix::TMessageQueue::Instance().RemoveWindow(Wnd);
}

void DefaultWindowProc(THandle, TMessage& Message)
{
    Message.Result = 0;
}

namespace os {

bool PostWindowMessage(THandle Wnd, Cardinal Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    return posix::TMessageQueue::Instance().Post(Wnd, Msg, WParam, LParam);
}

}  // namespace os

}  // namespace cps
