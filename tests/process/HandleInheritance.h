// Whether a handle would be passed on to a child process by the OS itself
// (Linux: FD_CLOEXEC clear; Windows: HANDLE_FLAG_INHERIT).
#pragma once

#include <platform/Types.h>

using namespace cps;

bool IsInheritable(THandle Handle);
// Whether the child's pipe ends carry that flag on this backend: on Windows
// they must, to be inherited; on Linux every descriptor stays close-on-exec
// and the process start places the child's three handles itself.
extern const bool kChildEndsInheritable;
