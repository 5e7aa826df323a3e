// A watch thread that also feeds the child's standard input from a small
// queue filled by the main thread.
#pragma once

#include <memory>
#include <vector>

#include <platform/CriticalSection.h>
#include <platform/Handles.h>
#include <platform/Terminal.h>

#include <process/ConsoleTypes.h>
#include "WaitForProcessThread.h"

namespace cps {

class TConsoleThread : public TWaitForProcessThread, private TInputPump {
public:
    // Writes that fail with an error other than a broken pipe, or that write
    // nothing, are retried after a delay that doubles from kFirstRetryDelayMs;
    // after kMaxFailedWrites of them in a row the input pipe counts as broken.
    static constexpr Cardinal kFirstRetryDelayMs = 10;
    static constexpr Cardinal kMaxFailedWrites = 8;

    // The queue of a child on a terminal holds a whole line of the longest a
    // terminal keeps, with its line end (TConsoleProcess::kTerminalLineLimit
    // + 1); it is still written in pieces of at most CPS_BUFFER_SIZE bytes.
    static constexpr Cardinal kTerminalQueueSize = 4096;

    // Takes AWriteHandle, the write end of the child's standard input pipe;
    // destroying the thread closes it, which gives the child end-of-input.
    // Raises EOSError. Does not name the thread. ATerminal: the terminal the
    // child runs on, told when the watch ends; its queue holds
    // kTerminalQueueSize bytes, a pipe's CPS_BUFFER_SIZE. DirectWrites: Write
    // puts the bytes in the pipe itself while nothing waits in the queue,
    // where the system offers a pipe write that never waits
    // (os::AllowWritesWithoutWaiting). ARoomWindow: the window that gets
    // CPS_INPUT_WRITTEN (WPARAM this thread) each time the queue has been
    // written whole after a Write that found no room in it; none: no window.
    TConsoleThread(THandle ProcessHandle, TOwnedHandle AWriteHandle,
                   std::shared_ptr<TPseudoTerminal> ATerminal = nullptr, bool DirectWrites = false,
                   THandle ARoomWindow = 0);

    // Queues S for the child, all or nothing; true when queued (an empty S:
    // always true). False when the write end is closed or S does not fit in
    // the free part of the queue. Never waits for the
    // child: the lock is not held while a pipe write blocks. With direct
    // writes, what the pipe takes at once is written here, the rest queued
    // (so the thread is woken only for a full pipe); false also when the
    // pipe is found broken then.
    bool Write(const AnsiString& S);
    // Closes the write end; bytes still queued are dropped. During a pipe
    // write the close is left to the thread, right after that write. False
    // when it was closed already.
    bool CloseWrite();

protected:
    // The watch loop with this thread's input queue; the thread is not named.
    void Execute() override;

private:
    // TInputPump
    THandle WriteEvent() const override { return FWriteEvent.Get(); }
    // Writes the queued bytes once; false when the write end is closed.
    bool FlushOutput() override;
    Cardinal RetryDelay() const override;

    TOwnedHandle FWriteHandle;  // write end of the child's stdin pipe
    TOwnedHandle FWriteEvent;   // manual reset, signalled while bytes are queued
    TCriticalSection FWriteLock;
    std::vector<char> FOutputBuffer;  // the queue, of its fixed size
    Cardinal FOutputBufferEnd = 0;

    // Under FWriteLock: resets the write event when the queue is empty;
    // returns whether the write end is still open. RoomMade: set when the
    // queue has just emptied after a refused Write (the caller posts
    // CPS_INPUT_WRITTEN once it has let go of the lock).
    bool FinishFlush(bool& RoomMade);
    bool FlushOnce(bool& RoomMade);

    // Closing FWriteHandle while another thread writes to it would let the
    // handle value be reused under that write, so a pipe write in progress
    // (FWriting, under FWriteLock) defers CloseWrite to its end
    // (FCloseRequested).
    bool FWriting = false;
    bool FCloseRequested = false;
    bool FDirectWrites = false;  // the write end takes writes that never wait
    bool FRoomWanted = false;    // a Write found no room since the queue last emptied
    THandle FRoomWindow = 0;
    Cardinal FFailedWrites = 0;  // console thread only
    std::shared_ptr<TPseudoTerminal> FTerminal;
};

}  // namespace cps
