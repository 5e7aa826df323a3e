/*
 * Runs Execute on an OS thread and reports its end to the main thread. Start creates the thread
 * parked and resumes it once set up; ThreadMain runs Execute, then OnTerminate through
 * Synchronize, and finally deletes the object or sets FFinished and signals Done. The flags carry
 * the state, while the event merely wakes waiters.
 */
#include <platform/Thread.h>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>

#include "MainLoop.h"
#include "ThreadNative.h"

namespace cps {

TThread::TThread() : FNative(std::make_unique<TNative>()) {}

TThread::~TThread()
{
    if (FStarted.load()) {
        if (native::IsCurrentThread(FNative->Thread)) {
            // A FreeOnTerminate thread deleting itself: it cannot wait for its own end.
            native::DetachThread(FNative->Thread);
        } else {
            if (!FFinished.load()) {
                // Terminate merely sets a flag, so the wait lasts until Execute returns by itself.
                Terminate();
                WaitFor();
            }
            // Needed even when FFinished is set: the thread still signals Done after that, so the
            // event may be closed only once it has ended.
            native::JoinThread(FNative->Thread);
        }
    }
    CloseAndClear(FNative->Done);
}

void TThread::Start()
{
    if (FStarted.load())
        throw Exception(u"Cannot start a thread that has already been started");
    FNative->Done = os::CreateManualResetEvent();
    if (FNative->Done == 0)
        RaiseLastOSError(u"CreateEvent");
    Cardinal Id = 0;
    try {
        FNative->Thread = native::CreateParkedThread([](void* Self) { static_cast<TThread*>(Self)->ThreadMain(); },
                                                     this, Id);
    } catch (...) {
        // FStarted is still false, so Start may be called again after the failure.
        CloseAndClear(FNative->Done);
        throw;
    }
    FThreadID.store(Id);
    if (FPriority != tpNormal)
        native::SetThreadPriority(FNative->Thread, FPriority);
    // Set before the thread runs, because its destructor call on itself relies on it. Once
    // resumed, a FreeOnTerminate thread may delete the object, so nothing here touches a member
    // afterwards.
    FStarted.store(true);
    native::ResumeThread(FNative->Thread);
}

void TThread::Terminate()
{
    FTerminated.store(true);
}

void TThread::SetPriority(TThreadPriority Value)
{
    FPriority = Value;
    if (FStarted.load() && !FFinished.load())
        native::SetThreadPriority(FNative->Thread, Value);
}

void TThread::WaitFor()
{
    if (!FStarted.load())
        throw Exception(u"Cannot wait for a thread that has not been started");
    if (native::IsCurrentThread(FNative->Thread))
        throw Exception(u"A thread cannot wait for its own end");
    if (IsMainThread()) {
        // The thread's end runs OnTerminate here: keep the queue moving.
        while (!FFinished.load()) {
            // Waiting on Done alone would deadlock: the worker waits in Synchronize for this
            // thread to handle its message.
            if (mainloop::WaitForHandleOrMessage(FNative->Done, TApplication::TClock::time_point::max()) ==
                mainloop::TWake::Message)
                Application->ProcessMessages();
        }
        return;
    }
    while (!FFinished.load()) {
        if (os::WaitForAny(&FNative->Done, 1) == kWaitFailed)
            RaiseLastOSError(u"WaitFor");
    }
}

void TThread::ThreadMain()
{
    // A thread terminated before it gets here skips Execute but still reports its end through
    // OnTerminate.
    if (!FTerminated.load()) {
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
    }
    // Read before OnTerminate runs, so a change made by the handler has no effect.
    const bool FreeSelf = FFreeOnTerminate.load();
    try {
        // OnTerminate belongs to the main thread: only there is it looked at.
        Synchronize([this] {
            if (OnTerminate)
                OnTerminate(this);
        });
    } catch (...) {
        // An exception from Execute came first and is not replaced by one from the handler.
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    if (FreeSelf) {
        delete this;
        return;
    }
    // From here on the object may be deleted by whoever sees Finished(); its
    // destructor joins this thread before the members go away.
    FFinished.store(true);
    os::SetEvent(FNative->Done);
}

void TCustomThread::NameThreadForDebugging(const String& Name)
{
    native::NameCurrentThread(Name);
}

}  // namespace cps
