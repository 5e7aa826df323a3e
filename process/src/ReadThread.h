// The background thread that reads one of the child's output pipes into a
// growable ring (TInputRing), from which its owner pulls the bytes.
#pragma once

#include <mutex>

#include <platform/CriticalSection.h>
#include <platform/OwnedHandle.h>
#include <platform/Thread.h>

#include <process/ConsoleTypes.h>

#include "InputRing.h"

namespace cps {

class TReadThread : public TThread {
public:
    // The most bytes the thread holds for its owner (TInputRing).
    static constexpr Cardinal kMaxInputBufferSize = TInputRing::kMaxSize;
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
    // Reads what the read end holds already, without waiting for more (at
    // most kMaxInputBufferSize bytes, against a writer that never pauses),
    // then ends as at the end of the data: for a terminal whose session's
    // leader has ended, which programs it left behind may still write to.
    void FinishRead();
    // Stop request: sets the terminated flag, ends a wait for room or for
    // data at once and closes the read end.
    void TerminateThread();

protected:
    void Execute() override;

private:
    // Under the held lock: the Size bytes a read put into the ring's free
    // part, which gave it Room, are waiting now. Then CPS_READ_AVAILABLE is
    // posted (also for 0 bytes), with the lock released meanwhile, unless
    // one is already pending (TInputRing::Commit). What does not fit waits in
    // the pipe: the ring waits for room once it is at its largest, so the
    // child blocks instead of output being dropped.
    void AppendInput(std::unique_lock<TCriticalSection>& Lock, Cardinal Size, Cardinal Room);
    void PostReadAvailable();

    TObject* FOwner;
    TOwnedHandle FReadHandle;
    TCriticalSection FReadLock;
    THandle FDestHandle;  // not owned
    // Set to end a read that waits for data.
    TOwnedHandle FStopEvent;
    // Under FReadLock. Pipe reads land in its free part straight away.
    TInputRing FRing;

    // Closing the read end while this thread is about to read it would let
    // another open() reuse the handle's number under that read (and on
    // Windows CloseHandle can block behind a pending synchronous read). So the
    // thread marks its reads (FReading, under FReadLock) and a CloseRead that
    // comes during one only moves FReadHandle to FCloseAfterRead; the thread
    // closes it when the read returns, which CloseRead makes it do at once
    // through FStopEvent.
    bool FReading = false;
    TOwnedHandle FCloseAfterRead;
    // Under FReadLock: FinishRead was called.
    bool FFinishing = false;
    // Only this thread's: whether the pipe has been asked for kFloodPipeSize.
    bool FPipeEnlarged = false;
};

}  // namespace cps
