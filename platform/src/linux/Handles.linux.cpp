// Handles are descriptors: always close-on-exec, never 0..2. The process
// starter places the child's three standard handles with dup2(), so nothing
// else needs to be inheritable, and the Inheritable flags have no effect here.
#include <platform/Handles.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/SigPipe.linux.h"

namespace cps {

namespace posix {

int KeepAboveStandardStreams(int Fd)
{
    if (Fd < 0 || Fd > 2)
        return Fd;
    const int Moved = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
    const int Error = errno;
    close(Fd);
    errno = Error;
    return Moved;
}

int HandleDescriptor(THandle Handle)
{
    if (Handle < 3 || Handle > 0x7FFFFFFF) {
        os::SetLastError(EBADF);
        return -1;
    }
    return static_cast<int>(Handle);
}

void SetLastErrorFromErrno()
{
    os::SetLastError(static_cast<Cardinal>(errno));
}

bool IsTerminalHangUp(int Fd, int Error)
{
    return Error == EIO && isatty(Fd) == 1;
}

bool SetEventDescriptor(int Fd)
{
    const std::uint64_t One = 1;
    const ssize_t Result = RetryOnInterrupt([&] { return write(Fd, &One, sizeof One); });
    return Result >= 0 || errno == EAGAIN;
}

bool ClearEventDescriptor(int Fd)
{
    std::uint64_t Count;
    const ssize_t Result = RetryOnInterrupt([&] { return read(Fd, &Count, sizeof Count); });
    return Result >= 0 || errno == EAGAIN;
}

bool TakeEventDescriptor(int Fd)
{
    std::uint64_t Count;
    return RetryOnInterrupt([&] { return read(Fd, &Count, sizeof Count); }) >= 0;
}

}  // namespace posix

namespace os {

bool CloseHandle(THandle Handle)
{
    const int Fd = posix::HandleDescriptor(Handle);
    if (Fd < 0)
        return false;
    // A child's process handle: the process layer reaps the child first.
    if (posix::ReleaseProcessHandle(Fd))
        return true;
    // EINTR still releases the descriptor on Linux: retrying could close a
    // descriptor another thread has just been given.
    if (close(Fd) != 0 && errno != EINTR) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool CreatePipe(THandle& ReadEnd, THandle& WriteEnd, bool)
{
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    for (int& Fd : Fds)
        Fd = posix::KeepAboveStandardStreams(Fd);
    if (Fds[0] < 0 || Fds[1] < 0) {
        posix::SetLastErrorFromErrno();
        for (int Fd : Fds) {
            if (Fd >= 0)
                close(Fd);
        }
        return false;
    }
    ReadEnd = static_cast<THandle>(Fds[0]);
    WriteEnd = static_cast<THandle>(Fds[1]);
    return true;
}

bool CreateChildPipe(THandle& ReadEnd, THandle& WriteEnd, bool)
{
    return CreatePipe(ReadEnd, WriteEnd, false);
}

void EnlargePipeBuffer(THandle ReadEnd, Cardinal Size)
{
    // Refused beyond fs.pipe-max-size for an unprivileged process, and once
    // this user's pipes hold fs.pipe-user-pages-soft pages: the pipe then
    // keeps its size.
    const int Fd = posix::HandleDescriptor(ReadEnd);
    if (Fd >= 0 && Size <= static_cast<Cardinal>(std::numeric_limits<int>::max()))
        fcntl(Fd, F_SETPIPE_SZ, static_cast<int>(Size));
}

bool DuplicateHandle(THandle Source, THandle& Target, bool, bool CloseSource)
{
    const int Fd = posix::HandleDescriptor(Source);
    if (Fd < 0)
        return false;
    // Above the standard streams every descriptor here is close-on-exec, and
    // a child gets only the standard ones it is given: a copy that replaces
    // its source would be the same descriptor under another number.
    if (CloseSource && Fd > 2) {
        if (fcntl(Fd, F_GETFD) < 0) {
            posix::SetLastErrorFromErrno();
            return false;
        }
        Target = Source;
        return true;
    }
    const int Copy = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
    const int Error = errno;
    if (Copy >= 0)
        posix::DuplicatedProcessHandle(Fd, Copy);
    if (CloseSource && !posix::ReleaseProcessHandle(Fd))
        close(Fd);
    if (Copy < 0) {
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }
    Target = static_cast<THandle>(Copy);
    return true;
}

bool ReadFile(THandle Handle, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    const int Fd = posix::HandleDescriptor(Handle);
    if (Fd < 0)
        return false;
    const ssize_t Result = posix::RetryOnInterrupt([&] { return read(Fd, Buffer, Size); });
    if (Result < 0 && posix::IsTerminalHangUp(Fd, errno)) {
        SetLastError(kErrorBrokenPipe);
        return false;
    }
    if (Result < 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    if (Result == 0 && Size > 0) {
        SetLastError(kErrorBrokenPipe);
        return false;
    }
    BytesRead = static_cast<Cardinal>(Result);
    return true;
}

namespace {

// The last error for a write of Fd that failed with Error: kErrorNoData for a
// pipe without reader.
Cardinal WriteError(int Fd, int Error)
{
    const bool Closed = Error == EPIPE || posix::IsTerminalHangUp(Fd, Error);
    return Closed ? kErrorNoData : static_cast<Cardinal>(Error);
}

}  // namespace

bool WriteFile(THandle Handle, const void* Buffer, Cardinal Size, Cardinal& BytesWritten)
{
    const int Fd = posix::HandleDescriptor(Handle);
    if (Fd < 0)
        return false;
    const auto* Bytes = static_cast<const char*>(Buffer);
    Cardinal Done = 0;
    // A blocking write may still return early when a signal interrupts it;
    // like WriteFile, this one writes everything unless the pipe fails. An
    // end readied for writes without waiting waits for room here instead.
    do {
        ssize_t Result =
            posix::RetryOnInterrupt([&] { return posix::WriteWithoutSigPipe(Fd, Bytes + Done, Size - Done); });
        if (Result < 0 && errno == EAGAIN) {
            pollfd Room{Fd, POLLOUT, 0};
            if (posix::RetryOnInterrupt([&] { return poll(&Room, 1, -1); }) >= 0)
                continue;
            Result = -1;
        }
        if (Result < 0) {
            const Cardinal Error = WriteError(Fd, errno);
            if (Done > 0)
                break;  // report what got through; the next write fails
            SetLastError(Error);
            return false;
        }
        Done += static_cast<Cardinal>(Result);
    } while (Done < Size);
    BytesWritten = Done;
    return true;
}

bool AllowWritesWithoutWaiting(THandle WriteEnd)
{
    // The flag belongs to this end's open file, which only this process
    // holds: the child reads from the other end.
    const int Fd = posix::HandleDescriptor(WriteEnd);
    if (Fd < 0)
        return false;
    if (fcntl(Fd, F_SETFL, O_NONBLOCK) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool WriteFileWithoutWaiting(THandle Handle, const void* Buffer, Cardinal Size, Cardinal& BytesWritten)
{
    const int Fd = posix::HandleDescriptor(Handle);
    if (Fd < 0)
        return false;
    const ssize_t Result = posix::RetryOnInterrupt([&] { return posix::WriteWithoutSigPipe(Fd, Buffer, Size); });
    if (Result >= 0 || errno == EAGAIN) {
        BytesWritten = Result >= 0 ? static_cast<Cardinal>(Result) : 0;
        return true;
    }
    SetLastError(WriteError(Fd, errno));
    return false;
}

}  // namespace os

}  // namespace cps
