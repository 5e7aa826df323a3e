// A synchronous pipe read cannot wait on an event as well: the read is
// registered under its stop event, and StopRead cancels it in the thread that
// waits in it (CancelSynchronousIo).
#include <platform/Handles.h>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace {

// The reads in progress: the stop event of each and the id of the thread
// waiting in it. A registered thread is alive while ReadsLock is held (it has
// to take the lock to leave the list), so StopRead can open it by its id
// there. Nothing is kept per thread: a handle kept for a thread would need a
// clean-up at the thread's end, which the thread machinery does not promise.
struct TPendingRead {
    THandle StopEvent;
    DWORD ThreadId;
};
std::mutex ReadsLock;
std::vector<TPendingRead> Reads;

bool IsSet(THandle Event)
{
    return WaitForSingleObject(win32::ToHandle(Event), 0) == WAIT_OBJECT_0;
}

}  // namespace

namespace os {

bool ReadFileUnlessStopped(THandle Handle, THandle StopEvent, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    {
        std::lock_guard Lock(ReadsLock);
        // Checked under the lock: a StopRead from now on finds the read.
        if (IsSet(StopEvent)) {
            SetLastError(kErrorOperationAborted);
            return false;
        }
        Reads.push_back({StopEvent, GetCurrentThreadId()});
    }
    DWORD Read = 0;
    const bool Succeeded = ::ReadFile(win32::ToHandle(Handle), Buffer, Size, &Read, nullptr) != 0;
    const DWORD Error = Succeeded ? 0 : ::GetLastError();
    {
        std::lock_guard Lock(ReadsLock);
        Reads.erase(std::find_if(Reads.begin(), Reads.end(),
                                 [StopEvent](const TPendingRead& Pending) { return Pending.StopEvent == StopEvent; }));
    }
    if (!Succeeded) {
        SetLastError(Error == ERROR_OPERATION_ABORTED ? kErrorOperationAborted : Error);
        return false;
    }
    BytesRead = Read;
    return true;
}

bool StopRead(THandle StopEvent)
{
    if (!SetEvent(StopEvent))
        return false;
    // The registered thread may not have entered the read yet (nothing to
    // cancel then): retry until the read is cancelled or has returned. The
    // thread is opened once, while it is registered; its handle stays valid
    // after its end. The cancel is made outside the lock (it is a call into
    // the system that may take a while): a read that has returned meanwhile
    // must be able to take the lock to leave the list. A stopped thread
    // starts no read again, so nothing else of it can be cancelled.
    HANDLE Thread = nullptr;
    for (;;) {
        {
            std::lock_guard Lock(ReadsLock);
            const auto Found = std::find_if(Reads.begin(), Reads.end(), [StopEvent](const TPendingRead& Pending) {
                return Pending.StopEvent == StopEvent;
            });
            if (Found == Reads.end())
                break;
            if (!Thread)
                Thread = OpenThread(THREAD_TERMINATE, FALSE, Found->ThreadId);
        }
        if (Thread && CancelSynchronousIo(Thread))
            break;
        SwitchToThread();
    }
    if (Thread)
        ::CloseHandle(Thread);
    return true;
}

}  // namespace os

}  // namespace cps
