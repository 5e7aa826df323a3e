// A read that waits on the pipe and on its stop event together, so that
// stopping it does not have to wait for the writer.
#include <platform/Handles.h>

#include <poll.h>
#include <unistd.h>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace os {

bool ReadFileUnlessStopped(THandle Handle, THandle StopEvent, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    const int Fd = posix::HandleDescriptor(Handle);
    const int Stop = posix::HandleDescriptor(StopEvent);
    if (Fd < 0 || Stop < 0)
        return false;
    // POLLOUT too: a descriptor that is no read end (a pipe's read end never
    // reports it) then fails in read() at once, as a plain read would,
    // instead of waiting for data that cannot come.
    pollfd Waits[2] = {{Fd, POLLIN | POLLOUT, 0}, {Stop, POLLIN, 0}};
    if (posix::RetryOnInterrupt([&] { return poll(Waits, 2, -1); }) < 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    // Data (or the writer's end) first: a stop only ends the waiting.
    if (Waits[0].revents == 0) {
        SetLastError(kErrorOperationAborted);
        return false;
    }
    return ReadFile(Handle, Buffer, Size, BytesRead);
}

bool StopRead(THandle StopEvent)
{
    // The waiting read sees the event become readable.
    return SetEvent(StopEvent);
}

}  // namespace os

}  // namespace cps
