// Helpers for the descriptors that stand for handles on Linux.
#pragma once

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

}  // namespace posix

}  // namespace cps
