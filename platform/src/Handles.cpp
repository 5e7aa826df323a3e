/*
 * Closes a handle and zeroes it; a failed close keeps its value.
 */
#include <platform/Handles.h>

namespace cps {

bool CloseAndClear(THandle& Handle)
{
    if (Handle == 0)
        return true;
    if (!os::CloseHandle(Handle))
        return false;
    Handle = 0;
    return true;
}

}  // namespace cps
