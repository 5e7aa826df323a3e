#include "WaitForProcessThread.h"

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>

namespace cps {

TWaitForProcessThread::TWaitForProcessThread(THandle ProcessHandle)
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
    os::WaitForInputIdle(FProcessHandle.Get(), kInfinite);
    const THandle Handles[] = {FCloseEvent.Get(), FProcessHandle.Get()};
    switch (os::WaitForAny(Handles, 2)) {
    case 0:
        FExitCode = kStoppedExitCode;
        break;
    case 1:
        CaptureExitCode();
        break;
    default:
        // The thread machinery keeps the exception; the run just ends.
        RaiseLastOSError(u"WaitForMultipleObjects");
    }
}

}  // namespace cps
