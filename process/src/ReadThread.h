// The background thread that reads one of the child's output pipes into a
// growable buffer, from which its owner pulls the bytes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <platform/CriticalSection.h>
#include <platform/OwnedHandle.h>
#include <platform/Thread.h>

#include <process/ConsoleTypes.h>

namespace cps {

class TReadThread : public TThread {
public:
    // The input buffer starts at one piece and doubles up to this bound.
    static constexpr Cardinal kInitialInputBufferSize = CPS_BUFFER_SIZE;
    static constexpr Cardinal kMaxInputBufferSize = 131072;
    // The most one pipe read asks for: what a pipe holds by default.
    static constexpr Cardinal kMaxReadSize = 65536;
    // The room a flood's pipe is asked for, once a read finds it full.
    static constexpr Cardinal kFloodPipeSize = 1024 * 1024;
    // Failed reads in a row (other than a broken pipe) that end the loop.
    static constexpr Cardinal kMaxFailedReads = 3;

    // Created suspended, FreeOnTerminate, priority tpLower; takes the read
    // end AReadHandle. AOwner is never dereferenced: it is the WPARAM of
    // every CPS_READ_AVAILABLE posted to the window ADestHandle.
    TReadThread(TObject* AOwner, TOwnedHandle AReadHandle, THandle ADestHandle);

    // Moves the oldest min(AMaxSize, waiting) bytes to the end of ABuffer in
    // one lock round trip and returns their number; 0 (ABuffer untouched)
    // when nothing is waiting.
    Cardinal ReadBuffer(AnsiString& ABuffer, Cardinal AMaxSize);
    // Closes the read end and wakes a read in progress: the loop ends at once.
    void CloseRead();
    // Stop request: sets the terminated flag, ends a wait for room or for
    // data at once and closes the read end.
    void TerminateThread();

protected:
    void Execute() override;
    // Under the held lock: the Size bytes a read put at FreeSpace, which gave
    // it Room, are waiting now. Then CPS_READ_AVAILABLE is posted (also for
    // 0 bytes), with the lock released meanwhile, unless one is already
    // pending: one notification covers every append until the owner finds
    // the buffer empty. What does not fit waits in the pipe: FreeSpace waits
    // for room once the buffer is at its largest, so the child blocks
    // instead of output being dropped.
    void AppendInput(std::unique_lock<TCriticalSection>& Lock, Cardinal Size, Cardinal Room);
    void PostReadAvailable();

    TObject* FOwner;
    TOwnedHandle FReadHandle;
    TCriticalSection FReadLock;
    THandle FDestHandle;  // not owned
    // Set to end a read that waits for data.
    TOwnedHandle FStopEvent;
    // A ring: the FInputBufferEnd waiting bytes start at FInputBufferStart
    // and wrap at FInputBufferSize, so neither a pull nor an append moves the
    // bytes that stay (only FreeSpace may move a few to the front). Pipe
    // reads land in its free part straight away: the owner only touches the
    // waiting bytes, and only this thread grows it.
    std::unique_ptr<char[]> FInputBuffer;
    Cardinal FInputBufferSize = kInitialInputBufferSize;
    Cardinal FInputBufferEnd = 0;  // number of bytes waiting
    Cardinal FInputBufferStart = 0;

    // Under the held lock: the free part of the ring after its waiting bytes,
    // at most MaxSize long, growing the ring when it is full and waiting for
    // room when it is full at its largest. Size 0 after a stop request. While
    // the owner keeps up, Size is at least min(MaxSize, half the ring): the
    // ring grows or its waiting bytes move to its front first.
    char* FreeSpace(std::unique_lock<TCriticalSection>& Lock, Cardinal MaxSize, Cardinal& Size);

private:
    // Doubles the ring, keeping the waiting bytes.
    void Grow();

    // Closing the read end while this thread is about to read it would let
    // another open() reuse the handle's number under that read (and on
    // Windows CloseHandle can block behind a pending synchronous read). So the
    // thread marks its reads (FReading, under FReadLock) and a CloseRead that
    // comes during one only moves FReadHandle to FCloseAfterRead; the thread
    // closes it when the read returns, which CloseRead makes it do at once
    // through FStopEvent.
    bool FReading = false;
    TOwnedHandle FCloseAfterRead;
    // Only this thread's: whether the pipe has been asked for kFloodPipeSize.
    bool FPipeEnlarged = false;
    // Signalled when the owner pulls bytes, and by a stop request.
    std::condition_variable_any FRoomAvailable;
    bool FWaitingForRoom = false;
    // Set when a notification is posted, cleared when a pull finds the buffer
    // empty (both under FReadLock).
    bool FNotificationPending = false;
    // Whether the owner had emptied the buffer before the latest bytes came
    // (their append posted a notification), under FReadLock.
    bool FOwnerKeepsUp = true;
};

}  // namespace cps
