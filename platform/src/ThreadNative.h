// What each backend provides for TThread: an OS thread whose record exists
// before it runs, so that the thread can find itself in it from its first step.
#pragma once

#include <platform/OwnedHandle.h>
#include <platform/Thread.h>

namespace cps {

namespace native {

class TNativeThread;  // defined by the backend
using TThreadEntry = void (*)(void* Arg);

// The record of a thread that does not run yet; StartThread runs it.
TNativeThread* NewThread();
// Frees the record of a thread that never ran (its start failed).
void FreeUnstartedThread(TNativeThread* Thread);
// Creates the OS thread and lets it run at once: it sets its own priority
// and calls Entry(Arg), without waiting for its creator. Raises EOSError when
// no thread can be created. Once it has returned, Entry may have run to its
// end and freed everything it owns.
void StartThread(TNativeThread* Thread, TThreadEntry Entry, void* Arg, TThreadPriority Priority);
// The OS thread id; waits for the new thread to tell it where the system
// hands it to the thread itself only.
Cardinal ThreadId(TNativeThread* Thread);
// Best effort: a raise the system does not permit is dropped.
void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority);
bool IsCurrentThread(const TNativeThread* Thread);
// Waits for the end of the thread and frees it.
void JoinThread(TNativeThread* Thread);
// Frees it without waiting: for a thread that deletes itself, or one whose
// end was handed to the main thread (it touches its record no more).
void DetachThread(TNativeThread* Thread);
void NameCurrentThread(const String& Name);
// Called by a thread before its end is handed on: its OS thread ends with it
// instead of being kept for a later thread (where the backend keeps them).
void EndOsThreadWithCurrentThread();

}  // namespace native

struct TThread::TNative {
    native::TNativeThread* Thread = nullptr;
    TOwnedHandle Done;  // set once the thread has finished; only for one that can be waited for
};

}  // namespace cps
