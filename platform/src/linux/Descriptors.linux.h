// Helpers for the descriptors that stand for handles on Linux.
#pragma once

#include <cerrno>

#include <platform/Types.h>

namespace cps {

namespace posix {

// Moves a descriptor that came out as 0..2 above them, close-on-exec, so that
// it can never be taken for a standard stream (or for "no handle"). Returns
// the descriptor to use, or -1 with errno set (Fd is closed then).
int KeepAboveStandardStreams(int Fd);

// The descriptor a handle stands for; -1 (with the last error EBADF set) for
// values that can never be one of ours: 0 and the standard streams.
int HandleDescriptor(THandle Handle);

// Records errno as the calling thread's last error.
void SetLastErrorFromErrno();

// Whether Error, of a read or write of Fd, is a pty master's end: EIO once
// the last holder of the slave has gone. It is a pipe's broken end there.
bool IsTerminalHangUp(int Fd, int Error);

// Makes a system call again for as long as a signal interrupts it; returns
// its last result (negative with errno set on failure). Not for close(),
// which releases the descriptor even when interrupted.
template <typename TCall>
auto RetryOnInterrupt(TCall&& Call)
{
    decltype(Call()) Result;
    do
        Result = Call();
    while (Result < 0 && errno == EINTR);
    return Result;
}

// Sets an eventfd (non-blocking): adds 1 to its counter, which makes it
// readable. A counter at its limit is set already. False with errno set on
// failure.
bool SetEventDescriptor(int Fd);
// Clears an eventfd (non-blocking): empties its counter; one that is already
// clear stays so. False with errno set on failure.
bool ClearEventDescriptor(int Fd);
// Clears an eventfd (non-blocking) that is set: true when its counter was
// read; false when it was clear (or the read failed, errno set).
bool TakeEventDescriptor(int Fd);

}  // namespace posix

}  // namespace cps
