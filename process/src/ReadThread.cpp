#include "ReadThread.h"

#include <algorithm>
#include <cstring>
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
    FInputBuffer.reset(new char[kInitialInputBufferSize]);
}

Cardinal TReadThread::ReadBuffer(AnsiString& ABuffer, Cardinal AMaxSize)
{
    std::lock_guard Lock(FReadLock);
    const Cardinal Count = std::min(AMaxSize, FInputBufferEnd);
    if (Count == 0) {
        // The owner has emptied the buffer: the next append has to tell it.
        FNotificationPending = false;
        return 0;
    }
    const Cardinal First = std::min(Count, FInputBufferSize - FInputBufferStart);
    ABuffer.append(FInputBuffer.get() + FInputBufferStart, First);
    ABuffer.append(FInputBuffer.get(), Count - First);
    FInputBufferStart = (FInputBufferStart + Count) % FInputBufferSize;
    FInputBufferEnd -= Count;
    // The waiting thread is woken once half the buffer is free, not after
    // every pull: a drain pulls until the buffer is empty, so that point is
    // always reached, and each wake-up then lets it append many reads.
    if (FWaitingForRoom && FInputBufferSize - FInputBufferEnd >= FInputBufferSize / 2)
        FRoomAvailable.notify_one();
    return Count;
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

void TReadThread::TerminateThread()
{
    // The flag is set before the lock is taken, and a wait for room checks it
    // under the lock: the wake-up below cannot be missed.
    Terminate();
    {
        std::lock_guard Lock(FReadLock);
        FRoomAvailable.notify_all();
    }
    CloseRead();
}

char* TReadThread::FreeSpace(std::unique_lock<TCriticalSection>& Lock, Cardinal MaxSize, Cardinal& Size)
{
    while (FInputBufferEnd == FInputBufferSize) {
        if (FInputBufferSize < kMaxInputBufferSize) {
            Grow();
        } else {
            // Nothing is dropped: the thread stops reading, the pipe fills
            // and the child blocks until the owner catches up.
            if (Terminated()) {
                Size = 0;
                return nullptr;
            }
            FWaitingForRoom = true;
            FRoomAvailable.wait(Lock);
            FWaitingForRoom = false;
        }
    }
    // Only this thread moves an empty ring's start: a pull cannot, as a read
    // into the free part may be under way.
    if (FInputBufferEnd == 0)
        FInputBufferStart = 0;
    // The room is set up before the read waits, mostly while the previous
    // read's bytes still wait for an owner who pulls them soon after. So a
    // read gets half the ring in one piece at least: a write no larger than
    // that arrives in one read, not split at the ring's end into pieces that
    // raise an event each. The ring grows for it only while the owner keeps
    // up; for one that falls behind it keeps the size its reads gave it.
    const Cardinal Wanted = std::min(MaxSize, FInputBufferSize / 2);
    while (FOwnerKeepsUp && FInputBufferSize - FInputBufferEnd < Wanted && FInputBufferSize < kMaxInputBufferSize)
        Grow();
    Cardinal Tail = (FInputBufferStart + FInputBufferEnd) % FInputBufferSize;
    if (Tail >= FInputBufferStart && FInputBufferSize - Tail < Wanted && FInputBufferEnd <= FInputBufferSize / 2) {
        // The free part is cut in two by the ring's end: the waiting bytes
        // (no more than half the ring) move to its front.
        std::memmove(FInputBuffer.get(), FInputBuffer.get() + FInputBufferStart, FInputBufferEnd);
        FInputBufferStart = 0;
        Tail = FInputBufferEnd;
    }
    // The free part ends at the ring's end or where the waiting bytes start.
    const Cardinal Contiguous = Tail >= FInputBufferStart ? FInputBufferSize - Tail : FInputBufferStart - Tail;
    Size = std::min(MaxSize, Contiguous);
    return FInputBuffer.get() + Tail;
}

void TReadThread::Grow()
{
    const Cardinal NewSize = FInputBufferSize * 2;
    std::unique_ptr<char[]> Grown(new char[NewSize]);
    const Cardinal First = std::min(FInputBufferEnd, FInputBufferSize - FInputBufferStart);
    std::memcpy(Grown.get(), FInputBuffer.get() + FInputBufferStart, First);
    std::memcpy(Grown.get() + First, FInputBuffer.get(), FInputBufferEnd - First);
    FInputBuffer = std::move(Grown);
    FInputBufferSize = NewSize;
    FInputBufferStart = 0;
}

void TReadThread::AppendInput(std::unique_lock<TCriticalSection>& Lock, Cardinal Size, Cardinal Room)
{
    FInputBufferEnd += Size;
    // A read that filled all the room it was given suggests that more was
    // waiting in the pipe: the ring doubles for the next one, so that a
    // flood is read in large pieces while a quiet child keeps a small buffer.
    if (Size == Room && FInputBufferSize < kMaxInputBufferSize)
        Grow();
    // A notification already on its way is answered by a drain that pulls
    // until the buffer is empty, these bytes included: another one would only
    // cost the owner's thread a wake-up and an empty drain.
    FOwnerKeepsUp = !FNotificationPending;
    if (FNotificationPending)
        return;
    FNotificationPending = true;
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
    // The lock is held everywhere but around the pipe read and the post: the
    // end of one read, its append and the start of the next share one
    // acquisition, so the owner's pulls meet it as seldom as possible.
    std::unique_lock Lock(FReadLock);
    while (!Terminated() && FReadHandle) {
        Cardinal Room = 0;
        char* Space = FreeSpace(Lock, kMaxReadSize, Room);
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
