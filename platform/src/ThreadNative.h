// What each backend provides for TThread: an OS thread that is created parked,
// so that its creator can finish setting it up before it runs.
#pragma once

#include <platform/Thread.h>

namespace cps {

namespace native {

class TNativeThread;  // defined by the backend
using TThreadEntry = void (*)(void* Arg);

// Creates a thread that will run Entry(Arg) once resumed; ThreadID is its OS
// id. Raises EOSError when no thread can be created.
TNativeThread* CreateParkedThread(TThreadEntry Entry, void* Arg, Cardinal& ThreadID);
void ResumeThread(TNativeThread* Thread);
// Best effort: a raise the system does not permit is dropped.
void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority);
bool IsCurrentThread(const TNativeThread* Thread);
// Waits for the end of the thread and frees it.
void JoinThread(TNativeThread* Thread);
// Frees it without waiting; used by a thread that deletes itself.
void DetachThread(TNativeThread* Thread);
void NameCurrentThread(const String& Name);

}  // namespace native

struct TThread::TNative {
    native::TNativeThread* Thread = nullptr;
    THandle Done = 0;  // set once the thread has finished (not for FreeOnTerminate)
};

}  // namespace cps
