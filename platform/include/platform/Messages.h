/// @file
/// Hidden notification windows: objects of the main thread that receive
/// messages posted from any thread and hand them to a method of their owner.
///
/// Windows: a real message-only window. Linux: an entry of the application's
/// main-thread queue (Application.h).
#pragma once

#include <platform/Types.h>

namespace cps {

/// The first message number free for a program's own use.
constexpr Cardinal kUserMessage = 0x0400;
/// The last error of a post to a window that does not exist (on Linux one of
/// the layer's own codes, Errors.h).
extern const Cardinal kErrorInvalidWindowHandle;

/// Message parameters are wide enough for a pointer.
struct TMessage {
    Cardinal Msg;            ///< the message's number (CPS_... or the system's)
    std::uintptr_t WParam;   ///< the first parameter
    std::intptr_t LParam;    ///< the second parameter
    std::intptr_t Result;    ///< the answer of the window procedure
};

/// A window procedure: the method of an object that handles a notification
/// window's messages.
using TWndMethod = std::function<void(TMessage& Message)>;

/// Creates a hidden notification window in the calling thread whose window
/// procedure is Method. Raises EOSError when the window cannot be created.
THandle AllocateHWnd(TWndMethod Method);
/// Destroys it; messages still queued for it are dropped, never delivered.
void DeallocateHWnd(THandle Wnd);
/// The system's default handling of a message for a window (DefWindowProcW);
/// sets Message.Result.
void DefaultWindowProc(THandle Wnd, TMessage& Message);

namespace os {
/// Queues a message for a window; callable from any thread, never blocks.
/// Returns false (with the last error set) when the window does not exist.
bool PostWindowMessage(THandle Wnd, Cardinal Msg, std::uintptr_t WParam, std::intptr_t LParam);
}  // namespace os

}  // namespace cps
