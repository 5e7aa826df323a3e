#include "ReadThread.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>

namespace cps {

TReadThread::TReadThread(TObject* AOwner, THandle AReadHandle, THandle ADestHandle)
    : FOwner(AOwner), FReadHandle(AReadHandle), FDestHandle(ADestHandle)
{
    SetFreeOnTerminate(true);
    SetPriority(tpLower);
    FInputBuffer.reset(new char[kInitialInputBufferSize]);
    FPreBuffer.reset(new char[CPS_BUFFER_SIZE]);
}

TReadThread::~TReadThread()
{
    CloseAndClear(FReadHandle);
}

bool TReadThread::ReadBuffer(TCPSBuffer& ABuffer, Cardinal& ABufferSize)
{
    std::lock_guard Lock(FReadLock);
    if (FInputBufferEnd == 0) {
        // The owner has emptied the buffer: the next append has to tell it.
        FNotificationPending = false;
        return false;
    }
    const Cardinal Count = std::min(CPS_BUFFER_SIZE, FInputBufferEnd);
    const Cardinal First = std::min(Count, FInputBufferSize - FInputBufferStart);
    std::memcpy(ABuffer.data(), FInputBuffer.get() + FInputBufferStart, First);
    std::memcpy(ABuffer.data() + First, FInputBuffer.get(), Count - First);
    FInputBufferStart = (FInputBufferStart + Count) % FInputBufferSize;
    FInputBufferEnd -= Count;
    if (FInputBufferEnd == 0)
        FInputBufferStart = 0;
    ABufferSize = Count;
    // The waiting thread is woken once half the buffer is free, not after
    // every piece: a drain pulls until the buffer is empty, so that point is
    // always reached, and each wake-up then lets it append many reads.
    if (FWaitingForRoom && FInputBufferSize - FInputBufferEnd >= FInputBufferSize / 2)
        FRoomAvailable.notify_one();
    return true;
}

void TReadThread::CloseRead()
{
    std::lock_guard Lock(FReadLock);
    if (FReading) {
        FReadHandle = 0;
        FCloseAfterRead = true;
    } else {
        CloseAndClear(FReadHandle);
    }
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

void TReadThread::AppendInput(const char* Buffer, Cardinal Size)
{
    std::unique_lock Lock(FReadLock);
    if (StoreInput(Lock, Buffer, Size)) {
        Lock.unlock();
        PostReadAvailable();
    }
}

bool TReadThread::StoreInput(std::unique_lock<TCriticalSection>& Lock, const char* Buffer, Cardinal Size)
{
    while (FInputBufferSize - FInputBufferEnd < Size) {
        if (FInputBufferSize <= kMaxInputBufferSize / 2) {
            // Doubling once always makes room: Size is at most one piece.
            const Cardinal NewSize = FInputBufferSize * 2;
            std::unique_ptr<char[]> Grown(new char[NewSize]);
            const Cardinal First = std::min(FInputBufferEnd, FInputBufferSize - FInputBufferStart);
            std::memcpy(Grown.get(), FInputBuffer.get() + FInputBufferStart, First);
            std::memcpy(Grown.get() + First, FInputBuffer.get(), FInputBufferEnd - First);
            FInputBuffer = std::move(Grown);
            FInputBufferSize = NewSize;
            FInputBufferStart = 0;
        } else {
            // Nothing is dropped: the thread stops reading, the pipe fills
            // and the child blocks until the owner catches up.
            if (Terminated())
                return false;
            FWaitingForRoom = true;
            FRoomAvailable.wait(Lock);
            FWaitingForRoom = false;
        }
    }
    if (Size > 0) {
        const Cardinal Tail = (FInputBufferStart + FInputBufferEnd) % FInputBufferSize;
        const Cardinal First = std::min(Size, FInputBufferSize - Tail);
        std::memcpy(FInputBuffer.get() + Tail, Buffer, First);
        std::memcpy(FInputBuffer.get(), Buffer + First, Size - First);
        FInputBufferEnd += Size;
    }
    // A notification already on its way is answered by a drain that pulls
    // until the buffer is empty, these bytes included: another one would only
    // cost the owner's thread a wake-up and an empty drain.
    if (FNotificationPending)
        return false;
    FNotificationPending = true;
    return true;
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
    while (!Terminated()) {
        const THandle Handle = FReadHandle;
        if (Handle == 0)
            break;  // closed by CloseRead: nothing more can arrive
        FReading = true;
        Lock.unlock();
        Cardinal Count = 0;
        const bool Succeeded = os::ReadFile(Handle, FPreBuffer.get(), CPS_BUFFER_SIZE, Count);
        const Cardinal Error = Succeeded ? 0 : os::GetLastError();
        Lock.lock();
        FReading = false;
        if (FCloseAfterRead) {
            FCloseAfterRead = false;
            os::CloseHandle(Handle);
        }
        if (Succeeded) {
            FailedReads = 0;
            if (StoreInput(Lock, FPreBuffer.get(), Count)) {
                Lock.unlock();
                PostReadAvailable();
                Lock.lock();
            }
        } else if (Error == kErrorBrokenPipe) {
            break;  // the writing side is closed: end of data
        } else if (++FailedReads >= kMaxFailedReads) {
            // An error that keeps coming back would make this loop spin at
            // full CPU; the pipe counts as broken instead.
            break;
        }
    }
}

}  // namespace cps
