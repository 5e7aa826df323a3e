// A worker that watches a started child until it ends and keeps its exit code.
#pragma once

#include <platform/OwnedHandle.h>
#include <platform/Thread.h>
#include <platform/Types.h>

namespace cps {

// What a watch loop serves besides the child's end: the child's standard
// input, fed from a queue.
class TInputPump {
public:
    // Signalled while bytes wait in the queue.
    virtual THandle WriteEvent() const = 0;
    // Writes the queued bytes once; false once the input is closed for good.
    virtual bool FlushOutput() = 0;
    // How long to wait before retrying a write that made no progress; 0 when
    // the last write made progress. Asked right before each wait.
    virtual Cardinal RetryDelay() const = 0;

protected:
    ~TInputPump() = default;
};

class TWaitForProcessThread : public TCustomThread {
public:
    // The exit code reported when a stop request ended the wait.
    static constexpr Cardinal kStoppedExitCode = 0xFFFFFFFF;

    // Created suspended, freeing itself at the end, one step below normal
    // priority. The thread waits on its own copy of ProcessHandle, so the
    // caller may close its handle at any time. AInput, when given, is served
    // by the watch loop (not owned; it lives as long as the thread). Raises
    // EOSError.
    explicit TWaitForProcessThread(THandle ProcessHandle, TInputPump* AInput = nullptr);

    // Asks the thread to stop: sets the terminated flag and wakes its wait.
    void TerminateThread();
    // The child's exit code; kStoppedExitCode when a stop request woke the
    // wait; 0 when the wait never ended normally (stopped before the body
    // ran, or the wait failed). Read it once the body has returned, e.g. in
    // OnTerminate.
    Cardinal ExitCode() const { return FExitCode; }

protected:
    // Names the thread (ThreadName(): the class name), then watches the child.
    void Execute() override;
    // The watch loop: waits for the child's end or a stop request, and serves
    // the input meanwhile when there is one; a stop request during a write
    // ends it after that write. A failed wait raises EOSError, which ends the
    // body and is the run's error.
    void Watch();
    // Reads the exit code of the ended child into FExitCode; raises EOSError.
    void CaptureExitCode();

    Cardinal FExitCode = 0;
    TOwnedHandle FCloseEvent;     // manual reset, signalled to stop the thread
    TOwnedHandle FProcessHandle;  // this thread's own copy of the child's handle

private:
    TInputPump* FInput;
};

}  // namespace cps
