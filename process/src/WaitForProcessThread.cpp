#include "WaitForProcessThread.h"

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>

namespace cps {

TWaitForProcessThread::TWaitForProcessThread(THandle ProcessHandle, TInputPump* AInput) : FInput(AInput)
{
    SetFreeOnTerminate(true);
    SetPriority(tpLower);
    // A copy of our own: the component closes its handle whenever it stops
    // watching, possibly while this thread still waits on it.
    THandle Copy = 0;
    if (!os::DuplicateHandle(ProcessHandle, Copy, false, false))
        RaiseLastOSError(u"DuplicateHandle (process)");
    FProcessHandle.Reset(Copy);
    FCloseEvent.Reset(os::CreateManualResetEvent());
    if (!FCloseEvent)
        RaiseLastOSError(u"CreateEvent");
}

void TWaitForProcessThread::TerminateThread()
{
    Terminate();
    os::SetEvent(FCloseEvent.Get());
}

void TWaitForProcessThread::CaptureExitCode()
{
    Cardinal Code = 0;
    if (!os::GetExitCodeProcess(FProcessHandle.Get(), Code))
        RaiseLastOSError(u"GetExitCodeProcess");
    FExitCode = Code;
}

void TWaitForProcessThread::Execute()
{
    NameThreadForDebugging(ThreadName());
    Watch();
}

void TWaitForProcessThread::Watch()
{
    TInputPump* const Input = FInput;
    os::WaitForInputIdle(FProcessHandle.Get(), kInfinite);
    const THandle Handles[] = {FCloseEvent.Get(), FProcessHandle.Get(), Input ? Input->WriteEvent() : 0};
    // The write event is waited on while the input is open.
    Cardinal Count = Input ? 3 : 2;
    for (;;) {
        // After a write that made no progress the write event is still set:
        // wait for the delay on the other two handles instead of retrying
        // at once.
        const Cardinal Delay = Input ? Input->RetryDelay() : 0;
        const Cardinal Signalled =
            Delay != 0 ? os::WaitForAny(Handles, 2, Delay) : os::WaitForAny(Handles, Count);
        if (Signalled == 0) {
            FExitCode = kStoppedExitCode;
            return;
        }
        if (Signalled == 1) {
            CaptureExitCode();
            return;
        }
        if (!Input || (Signalled != 2 && Signalled != kWaitTimeout)) {
            // The thread machinery keeps the exception; the component reports
            // it before the end of the run, instead of an exit code it never
            // had.
            RaiseLastOSError(u"WaitForMultipleObjects");
        }
        if (!Input->FlushOutput())
            Count = 2;
        // A stop request that came during the write ends the watch here, not
        // at the next wait: the exit code stays as it was.
        if (Terminated())
            return;
    }
}

}  // namespace cps
