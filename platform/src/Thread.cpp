#include <platform/Thread.h>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>

#include "MainLoop.h"
#include "MainThreadCall.h"
#include "ThreadNative.h"

namespace cps {

TThread::TThread() : FNative(std::make_unique<TNative>()) {}

TThread::~TThread()
{
    if (FStarted.load()) {
        if (FEndHandedOver.load() || native::IsCurrentThread(FNative->Thread)) {
            // A FreeOnTerminate thread deleted after its end: its OS thread
            // touches the object no more, and it cannot wait for its own end.
            native::DetachThread(FNative->Thread);
        } else {
            if (!FFinished.load()) {
                Terminate();
                WaitFor();
            }
            native::JoinThread(FNative->Thread);
        }
    }
}

void TThread::Start()
{
    if (FStarted.load())
        throw Exception(u"Cannot start a thread that has already been started");
    // Only a thread that stays can be waited for; one that frees itself
    // needs no event.
    if (!FFreeOnTerminate.load()) {
        FNative->Done.Reset(os::CreateManualResetEvent());
        if (!FNative->Done)
            RaiseLastOSError(u"CreateEvent");
    }
    // Everything is in place before the thread runs: once it does, it may
    // end and (FreeOnTerminate) delete this object before StartThread returns.
    FStarted.store(true);
    FNative->Thread = native::NewThread();
    try {
        native::StartThread(
            FNative->Thread, [](void* Self) { static_cast<TThread*>(Self)->ThreadMain(); }, this, FPriority);
    } catch (...) {
        native::FreeUnstartedThread(FNative->Thread);
        FNative->Thread = nullptr;
        FStarted.store(false);
        FNative->Done.Reset();
        throw;
    }
}

void TThread::Terminate()
{
    FTerminated.store(true);
}

Cardinal TThread::ThreadID() const
{
    return FStarted.load() ? native::ThreadId(FNative->Thread) : 0;
}

void TThread::SetPriority(TThreadPriority Value)
{
    FPriority = Value;
    // After its end was handed over, the OS thread may run another thread.
    if (FStarted.load() && !FFinished.load() && !FEndHandedOver.load())
        native::SetThreadPriority(FNative->Thread, Value);
}

void TThread::WaitFor()
{
    if (!FStarted.load())
        throw Exception(u"Cannot wait for a thread that has not been started");
    if (!FNative->Done)
        throw Exception(u"Cannot wait for a thread that frees itself");
    if (native::IsCurrentThread(FNative->Thread))
        throw Exception(u"A thread cannot wait for its own end");
    if (IsMainThread()) {
        // The thread's end runs OnTerminate here: keep the queue moving.
        while (!FFinished.load()) {
            if (mainloop::WaitForHandleOrMessage(FNative->Done.Get(), TApplication::TClock::time_point::max()) ==
                mainloop::TWake::Message)
                Application->ProcessMessages();
        }
        return;
    }
    const THandle Done = FNative->Done.Get();
    while (!FFinished.load()) {
        if (os::WaitForAny(&Done, 1) == kWaitFailed)
            RaiseLastOSError(u"WaitFor");
    }
}

void TThread::ThreadMain()
{
    if (!FTerminated.load()) {
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
    }
    // A thread told to stop belongs to something going away (an abandoned
    // run, a component destroyed), and what its owner starts next usually
    // starts before this OS thread could take it: kept, it would only wait
    // beside a fresh one, a thread more than the program runs.
    if (FTerminated.load())
        native::EndOsThreadWithCurrentThread();
    const bool FreeSelf = FFreeOnTerminate.load();
    if (FreeSelf) {
        // Nobody waits for a thread that frees itself, so it does not wait
        // for its callback either: the main thread runs the callback and
        // then frees the object, and this thread is done at once. From the
        // post on it touches the object no more.
        FEndHandedOver.store(true);
        if (mainthread::PostCall([](void* Self) { static_cast<TThread*>(Self)->EndInMainThread(); }, this))
            return;
        // Without the application's queue no callback can run.
        delete this;
        return;
    }
    try {
        // OnTerminate belongs to the main thread: only there is it looked at.
        Synchronize([this] {
            if (OnTerminate)
                OnTerminate(this);
        });
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    // From here on the object may be deleted by whoever sees Finished(); its
    // destructor joins this thread before the members go away.
    FFinished.store(true);
    if (FNative->Done)
        os::SetEvent(FNative->Done.Get());
}

void TThread::EndInMainThread()
{
    try {
        if (OnTerminate)
            OnTerminate(this);
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    delete this;
}

void TCustomThread::NameThreadForDebugging(const String& Name)
{
    native::NameCurrentThread(Name);
}

}  // namespace cps
