// Whether a handle would be passed on to a child process: the OS's own flag
// (Linux: FD_CLOEXEC clear; Windows: HANDLE_FLAG_INHERIT).
#pragma once

#include <platform/Types.h>

bool IsInheritable(THandle Handle);
