#include <platform/Handles.h>

#include <windows.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace os {

THandle CreateManualResetEvent()
{
    const HANDLE Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return Event ? win32::FromHandle(Event) : 0;
}

bool SetEvent(THandle Event)
{
    return ::SetEvent(win32::ToHandle(Event)) != 0;
}

bool ResetEvent(THandle Event)
{
    return ::ResetEvent(win32::ToHandle(Event)) != 0;
}

Cardinal WaitForAny(const THandle* Handles, Cardinal Count, Cardinal Milliseconds)
{
    if (Count == 0 || Count > MAXIMUM_WAIT_OBJECTS) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return kWaitFailed;
    }
    HANDLE Native[MAXIMUM_WAIT_OBJECTS];
    for (Cardinal I = 0; I < Count; ++I)
        Native[I] = win32::ToHandle(Handles[I]);
    // Of several signalled handles Windows reports the lowest index.
    const DWORD Result = WaitForMultipleObjects(Count, Native, FALSE, Milliseconds);
    if (Result < WAIT_OBJECT_0 + Count)
        return Result - WAIT_OBJECT_0;
    if (Result >= WAIT_ABANDONED_0 && Result < WAIT_ABANDONED_0 + Count)
        return Result - WAIT_ABANDONED_0;
    if (Result == WAIT_TIMEOUT)
        return kWaitTimeout;
    return kWaitFailed;
}

}  // namespace os

}  // namespace cps
