// A call handed to the main thread without waiting for it.
#pragma once

namespace cps {

namespace mainthread {

using TCall = void (*)(void* Arg);

// Queues Call(Arg) to run in the main thread when its queue is pumped,
// behind what was posted before; the caller goes on at once. Call must not
// throw. False when it cannot be queued (the application is gone).
bool PostCall(TCall Call, void* Arg);

}  // namespace mainthread

}  // namespace cps
