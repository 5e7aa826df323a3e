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
    if (!os::DuplicateHandle(ProcessHandle, FProcessHandle, false, false))
        RaiseLastOSError(u"DuplicateHandle (process)");
    FCloseEvent = os::CreateManualResetEvent();
    if (FCloseEvent == 0) {
        const Cardinal Error = os::GetLastError();
        CloseAndClear(FProcessHandle);
        RaiseOSError(Error, u"CreateEvent");
    }
}

TWaitForProcessThread::~TWaitForProcessThread()
{
    CloseAndClear(FCloseEvent);
    CloseAndClear(FProcessHandle);
}

void TWaitForProcessThread::TerminateThread()
{
    Terminate();
    os::SetEvent(FCloseEvent);
}

void TWaitForProcessThread::CaptureExitCode()
{
    Cardinal Code = 0;
    if (!os::GetExitCodeProcess(FProcessHandle, Code))
        RaiseLastOSError(u"GetExitCodeProcess");
    FExitCode = Code;
}

void TWaitForProcessThread::Execute()
{
    NameThreadForDebugging(ThreadName());
    os::WaitForInputIdle(FProcessHandle, kInfinite);
    const THandle Handles[] = {FCloseEvent, FProcessHandle};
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
