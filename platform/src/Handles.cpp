#include <platform/Handles.h>

bool CloseAndClear(THandle& Handle)
{
    if (Handle == 0)
        return true;
    if (!os::CloseHandle(Handle))
        return false;
    Handle = 0;
    return true;
}
