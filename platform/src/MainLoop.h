// The backend's part of the application's message loop.
#pragma once

#include <algorithm>

#include <platform/Application.h>
#include <platform/Handles.h>

namespace cps {

namespace mainloop {

enum class TDispatch { None, Dispatched, Quit };
// When a dispatch that takes the last waiting message clears the queue's
// wake-up signal (Linux: the eventfd WakeHandle() gives): at once, or by the
// next call, which finds the queue empty before it waits.
enum class TWakeClear { Now, Later };
// Takes one waiting message and delivers it; None when nothing waits.
TDispatch DispatchOne(TWakeClear Clear = TWakeClear::Now);

enum class TWake { Handle, Message, Timeout };
// Waits until Handle (0: none) is signalled or a message is waiting, or until
// Deadline; TApplication::TClock::time_point::max() is no limit. Raises
// EOSError when the wait fails.
TWake WaitForHandleOrMessage(THandle Handle, TApplication::TClock::time_point Deadline);

THandle WakeHandle();

// Milliseconds until Deadline, rounded up so that a wait never ends early;
// kInfinite for no limit. Never more than a day: callers wait again.
inline Cardinal MillisecondsUntil(TApplication::TClock::time_point Deadline)
{
    using namespace std::chrono;
    if (Deadline == TApplication::TClock::time_point::max())
        return kInfinite;
    const auto Now = TApplication::TClock::now();
    if (Deadline <= Now)
        return 0;
    const auto Left = ceil<milliseconds>(Deadline - Now).count();
    return static_cast<Cardinal>(std::min<decltype(Left)>(Left, 24 * 60 * 60 * 1000));
}

}  // namespace mainloop

}  // namespace cps
