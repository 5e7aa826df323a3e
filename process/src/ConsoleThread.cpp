#include "ConsoleThread.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Process.h>

namespace cps {

namespace {

// A write failed because the child's end of the pipe is gone: no retry helps.
bool PipeBroken(Cardinal Error) { return Error == kErrorNoData || Error == kErrorBrokenPipe; }

}  // namespace

TConsoleThread::TConsoleThread(THandle ProcessHandle, TOwnedHandle AWriteHandle,
                               std::shared_ptr<TPseudoTerminal> ATerminal, bool DirectWrites, THandle ARoomWindow)
    : TWaitForProcessThread(ProcessHandle, this), FWriteHandle(std::move(AWriteHandle)),
      FWriteEvent(os::CreateManualResetEvent()), FOutputBuffer(ATerminal ? kTerminalQueueSize : CPS_BUFFER_SIZE),
      FRoomWindow(ARoomWindow), FTerminal(std::move(ATerminal))
{
    if (!FWriteEvent)
        RaiseLastOSError(u"CreateEvent");
    FDirectWrites = DirectWrites && FWriteHandle && os::AllowWritesWithoutWaiting(FWriteHandle.Get());
}

bool TConsoleThread::Write(const AnsiString& S)
{
    if (S.empty())
        return true;
    std::lock_guard Lock(FWriteLock);
    if (!FWriteHandle || FCloseRequested)
        return false;
    if (S.size() > FOutputBuffer.size() - FOutputBufferEnd) {
        // The writer is told once the queue has gone to the child, so that it
        // goes on without polling; a write larger than the whole queue never
        // fits, and an empty queue has nothing to wait for.
        FRoomWanted = FRoomWanted || FOutputBufferEnd > 0;
        return false;
    }
    const char* Rest = S.data();
    auto RestSize = static_cast<Cardinal>(S.size());
    // Only while nothing is queued or being written: the bytes keep their
    // order. The write never waits, so holding the lock for it is short.
    if (FDirectWrites && FOutputBufferEnd == 0 && !FWriting) {
        Cardinal Written = 0;
        if (!os::WriteFileWithoutWaiting(FWriteHandle.Get(), Rest, RestSize, Written)) {
            if (PipeBroken(os::GetLastError())) {
                FWriteHandle.Close();
                return false;
            }
            Written = 0;  // left to the thread, which retries and gives up in time
        }
        Written = std::min(Written, RestSize);
        Rest += Written;
        RestSize -= Written;
        if (RestSize == 0)
            return true;
    }
    std::memcpy(FOutputBuffer.data() + FOutputBufferEnd, Rest, RestSize);
    FOutputBufferEnd += RestSize;
    // Set under the lock that FlushOutput resets it under: no wake-up is lost.
    os::SetEvent(FWriteEvent.Get());
    return true;
}

bool TConsoleThread::CloseWrite()
{
    std::lock_guard Lock(FWriteLock);
    if (!FWriteHandle || FCloseRequested)
        return false;
    if (FWriting)
        FCloseRequested = true;
    else
        FWriteHandle.Close();
    return true;
}

bool TConsoleThread::FinishFlush(bool& RoomMade)
{
    if (FOutputBufferEnd == 0) {
        os::ResetEvent(FWriteEvent.Get());
        RoomMade = FRoomWanted && FWriteHandle;
        FRoomWanted = false;
    }
    return static_cast<bool>(FWriteHandle);
}

Cardinal TConsoleThread::RetryDelay() const
{
    if (FFailedWrites == 0)
        return 0;
    return kFirstRetryDelayMs << (FFailedWrites - 1);
}

bool TConsoleThread::FlushOutput()
{
    bool RoomMade = false;
    const bool Open = FlushOnce(RoomMade);
    // The poster never waits; a window that is gone is nobody's loss.
    if (RoomMade && FRoomWindow != 0)
        os::PostWindowMessage(FRoomWindow, CPS_INPUT_WRITTEN, reinterpret_cast<std::uintptr_t>(this), 0);
    return Open;
}

bool TConsoleThread::FlushOnce(bool& RoomMade)
{
    // The bytes are copied out and written without the lock, so that Write
    // and CloseWrite never wait for a child that does not read. They stay in
    // the queue until written: Write only appends behind them. A longer
    // queue goes out in pieces of the size a pipe's queue has.
    TCPSBuffer Pending;
    Cardinal Count = 0;
    THandle Handle = 0;
    {
        std::lock_guard Lock(FWriteLock);
        if (!FWriteHandle || FOutputBufferEnd == 0) {
            FFailedWrites = 0;
            return FinishFlush(RoomMade);
        }
        Handle = FWriteHandle.Get();
        Count = std::min(FOutputBufferEnd, CPS_BUFFER_SIZE);
        std::memcpy(Pending.data(), FOutputBuffer.data(), Count);
        FWriting = true;
    }

    Cardinal Written = 0;
    const bool Succeeded = os::WriteFile(Handle, Pending.data(), Count, Written);
    const Cardinal Error = Succeeded ? 0 : os::GetLastError();

    std::lock_guard Lock(FWriteLock);
    FWriting = false;
    if (Succeeded && Written > 0) {
        Written = std::min(Written, Count);
        std::memmove(FOutputBuffer.data(), FOutputBuffer.data() + Written, FOutputBufferEnd - Written);
        FOutputBufferEnd -= Written;
        FFailedWrites = 0;
    } else if (!Succeeded && PipeBroken(Error)) {
        FWriteHandle.Close();
    } else if (++FFailedWrites >= kMaxFailedWrites) {
        // Retrying at once would spin at full CPU for as long as the fault
        // lasts; after a few spaced retries the pipe is given up like a broken
        // one, so Write reports the failure and the child gets end-of-input.
        FWriteHandle.Close();
    }
    if (FCloseRequested) {
        FCloseRequested = false;
        FWriteHandle.Close();
    }
    if (!FWriteHandle)
        FFailedWrites = 0;
    return FinishFlush(RoomMade);
}

void TConsoleThread::Execute()
{
    // However the watch ends, the child's terminal is told: a pseudo console
    // ends its output only once it is closed.
    try {
        Watch();
    } catch (...) {
        if (FTerminal)
            FTerminal->ChildEnded();
        throw;
    }
    if (FTerminal)
        FTerminal->ChildEnded();
}

}  // namespace cps
