// The main loop waits on the queue's eventfd; a GUI event loop can watch the
// same descriptor and call ProcessMessages when it becomes readable.
#include <poll.h>

#include <cerrno>

#include <platform/Errors.h>

#include "MainLoop.h"
#include "linux/Descriptors.linux.h"
#include "linux/MessageQueue.linux.h"

namespace cps {

namespace mainloop {

TDispatch DispatchOne(TWakeClear Clear)
{
    return posix::TMessageQueue::Instance().DispatchOne(Clear == TWakeClear::Now) ? TDispatch::Dispatched
                                                                                  : TDispatch::None;
}

TWake WaitForHandleOrMessage(THandle Handle, TApplication::TClock::time_point Deadline)
{
    pollfd Fds[2];
    nfds_t Count = 0;
    if (Handle != 0) {
        const int Fd = posix::HandleDescriptor(Handle);
        if (Fd < 0)
            RaiseLastOSError(u"poll");
        Fds[Count++] = pollfd{Fd, POLLIN, 0};
    }
    Fds[Count++] = pollfd{posix::TMessageQueue::Instance().WakeDescriptor(), POLLIN, 0};
    // The time left is worked out again for each poll, also after a signal.
    const int Ready = posix::RetryOnInterrupt([&] {
        const Cardinal Milliseconds = MillisecondsUntil(Deadline);
        return poll(Fds, Count, Milliseconds == kInfinite ? -1 : static_cast<int>(Milliseconds));
    });
    if (Ready < 0) {
        posix::SetLastErrorFromErrno();
        RaiseLastOSError(u"poll");
    }
    if (Ready == 0)
        return TWake::Timeout;
    if (Handle != 0 && (Fds[0].revents & POLLNVAL)) {
        os::SetLastError(EBADF);
        RaiseLastOSError(u"poll");
    }
    if (Handle != 0 && Fds[0].revents != 0)
        return TWake::Handle;
    return TWake::Message;
}

THandle WakeHandle()
{
    return static_cast<THandle>(posix::TMessageQueue::Instance().WakeDescriptor());
}

}  // namespace mainloop

}  // namespace cps
