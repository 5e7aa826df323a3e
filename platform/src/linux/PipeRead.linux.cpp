// A read that waits on the pipe and on its stop event together, so that
// stopping it does not have to wait for the writer.
#include <platform/Handles.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace os {

namespace {

// A read of what the pipe already holds, without waiting. True when it gave
// the answer (data, the writer's end or a failure); false when the pipe is
// empty, or the descriptor cannot be read this way (RWF_NOWAIT: pipes on
// Linux 5.8 and later), and the caller has to wait.
bool ReadWithoutWaiting(int Fd, void* Buffer, Cardinal Size, Cardinal& BytesRead, bool& Succeeded)
{
    if (Size == 0)
        return false;
    iovec Piece{Buffer, Size};
    const ssize_t Result = posix::RetryOnInterrupt([&] { return preadv2(Fd, &Piece, 1, -1, RWF_NOWAIT); });
    if (Result > 0) {
        BytesRead = static_cast<Cardinal>(Result);
        Succeeded = true;
        return true;
    }
    if (Result == 0) {
        SetLastError(kErrorBrokenPipe);
        Succeeded = false;
        return true;
    }
    if (errno == EAGAIN || errno == EOPNOTSUPP)
        return false;
    if (posix::IsTerminalHangUp(Fd, errno))
        SetLastError(kErrorBrokenPipe);
    else
        posix::SetLastErrorFromErrno();
    Succeeded = false;
    return true;
}

// Whether the calling thread's last read here filled its buffer. Then more
// is likely waiting and the pipe is read at once; after a shorter read it is
// most likely empty, and a read without waiting would only fail first.
thread_local bool MoreLikelyWaiting = false;

bool WaitForDataOrStop(pollfd (&Waits)[2])
{
    if (posix::RetryOnInterrupt([&] { return poll(Waits, 2, -1); }) < 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool OpenForReading(int Fd)
{
    const int Flags = fcntl(Fd, F_GETFL);
    return Flags >= 0 && (Flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

bool ReadFileUnlessStopped(THandle Handle, THandle StopEvent, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    const int Fd = posix::HandleDescriptor(Handle);
    const int Stop = posix::HandleDescriptor(StopEvent);
    if (Fd < 0 || Stop < 0)
        return false;
    // During a flood the pipe has data at every read: it is read at once,
    // without a poll for each piece. Data comes first, as below.
    bool Succeeded = false;
    if (MoreLikelyWaiting && ReadWithoutWaiting(Fd, Buffer, Size, BytesRead, Succeeded)) {
        MoreLikelyWaiting = Succeeded && BytesRead == Size;
        return Succeeded;
    }
    MoreLikelyWaiting = false;
    // POLLOUT too: a descriptor that is no read end (a pipe's read end never
    // reports it) then fails in read() at once, as a plain read would,
    // instead of waiting for data that cannot come. A terminal's master is
    // writable whenever it is idle, though, and a blocking read of it would
    // not see the stop: one that can be read is waited for again, for data
    // alone.
    pollfd Waits[2] = {{Fd, POLLIN | POLLOUT, 0}, {Stop, POLLIN, 0}};
    if (!WaitForDataOrStop(Waits))
        return false;
    if (Waits[0].revents == POLLOUT && OpenForReading(Fd)) {
        Waits[0].revents = 0;
        if (Waits[1].revents == 0) {
            Waits[0].events = POLLIN;
            if (!WaitForDataOrStop(Waits))
                return false;
        }
    }
    // Data (or the writer's end) first: a stop only ends the waiting.
    if (Waits[0].revents == 0) {
        SetLastError(kErrorOperationAborted);
        return false;
    }
    Succeeded = ReadFile(Handle, Buffer, Size, BytesRead);
    MoreLikelyWaiting = Succeeded && BytesRead == Size;
    return Succeeded;
}

bool StopRead(THandle StopEvent)
{
    // The waiting read sees the event become readable.
    return SetEvent(StopEvent);
}

}  // namespace os

}  // namespace cps
