// Asking a started process to close, in the way its kind of program is asked
// on this system.
#pragma once

#include <platform/Types.h>

namespace cps {

namespace os {

// Asks process ProcessId to close; true when it has something that got the
// request.
//
// Windows: posts WM_CLOSE to each of its top-level windows that is visible or
// a console window, or, with SendQuit, WM_QUIT to the thread of each of its
// windows (once per window); a hidden window of another kind gets nothing and
// still counts.
// Linux: a console child's window is its terminal, so it is hung up: SIGHUP,
// or with SendQuit SIGTERM; true when the signal reached it.
bool AskProcessToClose(Cardinal ProcessId, bool SendQuit);

}  // namespace os

}  // namespace cps
