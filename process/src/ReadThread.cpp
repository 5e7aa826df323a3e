#include "ReadThread.h"

#include <mutex>
#include <utility>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>

namespace cps {

TReadThread::TReadThread(TObject* AOwner, TOwnedHandle AReadHandle, THandle ADestHandle)
    : FOwner(AOwner), FReadHandle(std::move(AReadHandle)), FDestHandle(ADestHandle),
      FStopEvent(os::CreateManualResetEvent())
{
    if (!FStopEvent)
        RaiseLastOSError(u"CreateEvent(read stop)");
    SetFreeOnTerminate(true);
    SetPriority(tpLower);
}

Cardinal TReadThread::ReadBuffer(AnsiString& ABuffer, Cardinal AMaxSize)
{
    std::lock_guard Lock(FReadLock);
    return FRing.Pull(ABuffer, AMaxSize);
}

void TReadThread::CloseRead()
{
    {
        std::lock_guard Lock(FReadLock);
        if (!FReading)
            FReadHandle.Close();
        else if (FReadHandle)  // a second CloseRead must not close the handle under the read
            FCloseAfterRead = std::move(FReadHandle);
    }
    // A child that stays silent would otherwise keep the thread (and the
    // pipe end) until it writes or ends. Outside the lock: the read returns
    // before it takes the lock again.
    os::StopRead(FStopEvent.Get());
}

void TReadThread::FinishRead()
{
    {
        std::lock_guard Lock(FReadLock);
        FFinishing = true;
    }
    // A read that waits ends; one that has data takes it first.
    os::StopRead(FStopEvent.Get());
}

void TReadThread::TerminateThread()
{
    Terminate();
    {
        std::lock_guard Lock(FReadLock);
        FRing.Stop();
    }
    CloseRead();
}

void TReadThread::AppendInput(std::unique_lock<TCriticalSection>& Lock, Cardinal Size, Cardinal Room)
{
    if (!FRing.Commit(Size, Room))
        return;
    Lock.unlock();
    PostReadAvailable();
    Lock.lock();
}

void TReadThread::PostReadAvailable()
{
    // The poster never waits for the notification. A window that is already
    // gone is not an error of this thread.
    os::PostWindowMessage(FDestHandle, CPS_READ_AVAILABLE, reinterpret_cast<std::uintptr_t>(FOwner), 0);
}

void TReadThread::Execute()
{
    Cardinal FailedReads = 0;
    Cardinal ReadWhileFinishing = 0;
    // The lock is held everywhere but around the pipe read and the post: the
    // end of one read, its append and the start of the next share one
    // acquisition, so the owner's pulls meet it as seldom as possible.
    std::unique_lock Lock(FReadLock);
    while (!Terminated() && FReadHandle) {
        Cardinal Room = 0;
        char* Space = FRing.FreeSpace(Lock, kMaxReadSize, Room);
        if (Room == 0)
            break;  // stopped while waiting for room
        // Taken only now: a wait for room releases the lock, and a CloseRead
        // meanwhile closes the handle, whose number a new pipe may then reuse.
        const THandle Handle = FReadHandle.Get();
        if (Handle == 0 || Terminated())
            break;  // closed by CloseRead: nothing more can arrive
        FReading = true;
        Lock.unlock();
        Cardinal Count = 0;
        const bool Succeeded = os::ReadFileUnlessStopped(Handle, FStopEvent.Get(), Space, Room, Count);
        const Cardinal Error = Succeeded ? 0 : os::GetLastError();
        // A read that finds the pipe full means the child was kept waiting
        // for room: a flood, whose pipe is asked once for more, so that the
        // child writes on while this thread hands its bytes over. Still this
        // thread's handle: a CloseRead meanwhile leaves closing it to us.
        if (Succeeded && Count == kMaxReadSize && !FPipeEnlarged) {
            FPipeEnlarged = true;
            os::EnlargePipeBuffer(Handle, kFloodPipeSize);
        }
        Lock.lock();
        FReading = false;
        FCloseAfterRead.Reset();
        if (Succeeded) {
            FailedReads = 0;
            AppendInput(Lock, Count, Room);
            if (FFinishing && (ReadWhileFinishing += Count) >= kMaxInputBufferSize)
                break;
        } else if (Error == kErrorBrokenPipe || Error == kErrorOperationAborted) {
            break;  // the writing side is closed (end of data), or a stop
        } else if (++FailedReads >= kMaxFailedReads) {
            // An error that keeps coming back would make this loop spin at
            // full CPU; the pipe counts as broken instead.
            break;
        }
    }
}

}  // namespace cps
