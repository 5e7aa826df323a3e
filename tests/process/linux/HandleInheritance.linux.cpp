/*
 * Reads a handle's close-on-exec flag; a descriptor that is not open counts as not inheritable.
 */
#include "HandleInheritance.h"

#include <fcntl.h>

using namespace cps;

extern const bool kChildEndsInheritable = false;

bool IsInheritable(THandle Handle)
{
    const int Flags = fcntl(static_cast<int>(Handle), F_GETFD);
    return Flags >= 0 && (Flags & FD_CLOEXEC) == 0;
}
