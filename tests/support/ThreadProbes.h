// What the tests need to know of the calling thread that the platform layer
// itself does not offer; one implementation per backend.
#pragma once

#include <platform/Types.h>

using namespace cps;

// The calling thread's scheduling level: higher runs sooner. Windows: its
// thread priority; Linux: minus its nice value.
int CurrentThreadPriorityLevel();
// The calling thread's OS id, as TThread::ThreadID() reports it.
Cardinal CurrentThreadOsId();
// The name debuggers show for the calling thread; false when the OS cannot
// tell (older Windows, some Wine versions).
bool CurrentThreadDebugName(String& Name);
