/// @file
/// Worker threads with the life cycle the component relies on.
///
/// - A thread is created suspended and runs only after Start(), so that the
///   creator can assign OnTerminate first. Start() does not wait for the new
///   thread to run; it has its priority before its body begins.
/// - Execute() runs only if Terminate() has not been called before the thread
///   began; an exception escaping Execute() is kept in FatalException() and not
///   reported, and the thread then ends normally.
/// - At the end, FreeOnTerminate is read first; then, if OnTerminate is
///   assigned, it is run in the main thread. The main thread checks again,
///   just before calling, that OnTerminate is still assigned: clearing
///   OnTerminate (in the main thread) and then telling the worker to stop
///   guarantees that no callback follows.
/// - Without FreeOnTerminate the worker waits for the callback without
///   time-out, and the thread is Finished() after it. With FreeOnTerminate
///   nobody can wait for the thread, so its worker does not wait either: it
///   touches the object no more once its body has returned, and the main
///   thread deletes the object right after the callback has returned, so the
///   callback may still use the thread object.
/// - An exception raised by the callback is kept (in FatalException() when
///   that is still empty): handed back to the waiting worker, or kept by the
///   main thread for a thread that frees itself.
///
/// "The main thread" is the thread that pumps the application's message queue
/// (see Application.h); the callback runs when that queue is pumped.
#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include <platform/Object.h>

namespace cps {

/// A thread's priority, from idle to time-critical; tpNormal is the
/// process's own.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

/// A worker thread with the life cycle above: created suspended, started
/// by Start(), its end reported in the main thread (OnTerminate).
class TThread : public TObject {
public:
    TThread();  ///< always created suspended
    ///@{
    /// Deleting a started thread that has not ended (only allowed without
    /// FreeOnTerminate) terminates it and waits for its end first. That wait
    /// comes after the subclass's destructor: a subclass whose Execute() may
    /// still be running then must stop it in its own destructor (Terminate(),
    /// wake it, WaitFor()).
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    ///@}

    /// Starts the suspended thread; raises EOSError when no thread can be created.
    void Start();
    ///@{
    /// Sets the terminated flag; Execute() is expected to look at it.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    ///@}
    /// True once Execute() has returned (or was skipped) and OnTerminate ran.
    bool Finished() const { return FFinished.load(); }
    /// Blocks until the thread has finished. From the main thread it keeps
    /// pumping the application's queue, so that OnTerminate can run meanwhile.
    /// Not allowed with FreeOnTerminate (the object may be gone), nor for a
    /// thread started with it set.
    void WaitFor();

    ///@{
    /// Whether the thread object deletes itself at its end, after
    /// OnTerminate (default: false).
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }
    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    ///@}
    ///@{
    /// Takes effect at Start() when set before, at once when set later.
    void SetPriority(TThreadPriority Value);
    TThreadPriority Priority() const { return FPriority; }
    ///@}
    /// The OS thread id, 0 before Start(); right after Start() it may wait
    /// for the new thread to have taken its first step.
    Cardinal ThreadID() const;
    /// The exception that escaped Execute() (or the callback), if any.
    std::exception_ptr FatalException() const { return FFatalException; }

    /// Main thread only (read there before the callback is made).
    TNotifyEvent OnTerminate;

protected:
    /// The thread's body, run in the new thread.
    virtual void Execute() = 0;

private:
    void ThreadMain();  // runs in the new thread
    // The end of a FreeOnTerminate thread, run in the main thread: the
    // callback, then the deletion.
    void EndInMainThread();
    struct TNative;
    std::unique_ptr<TNative> FNative;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<bool> FStarted{false};
    // Its body has returned and its end went to the main thread (FreeOnTerminate).
    std::atomic<bool> FEndHandedOver{false};
    TThreadPriority FPriority = tpNormal;
    std::exception_ptr FFatalException;
};

/// A thread that can name itself for debuggers (SetThreadDescription /
/// pthread_setname_np).
class TCustomThread : public TThread {
public:
    /// The name given to debuggers; by default the class name.
    virtual String ThreadName() const { return ClassName(); }

protected:
    /// Names the calling thread; call it from Execute(). Failures are ignored.
    static void NameThreadForDebugging(const String& Name);
};

///@{
/// Runs Method in the main thread and waits for it; from the main thread it
/// just calls Method. An exception from Method is rethrown in the caller.
void Synchronize(const std::function<void()>& Method);
bool IsMainThread();
///@}

}  // namespace cps
