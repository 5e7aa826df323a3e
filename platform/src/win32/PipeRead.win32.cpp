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

// The reads in progress: the stop event of each and the thread waiting in it.
struct TPendingRead {
    THandle StopEvent;
    HANDLE Thread;
};
std::mutex ReadsLock;
std::vector<TPendingRead> Reads;

bool IsSet(THandle Event)
{
    return WaitForSingleObject(win32::ToHandle(Event), 0) == WAIT_OBJECT_0;
}

// A real handle of the calling thread (the pseudo-handle means "the caller"
// in every thread), made once per thread.
class TOwnThread {
public:
    TOwnThread()
    {
        ::DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &FHandle, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
    }
    ~TOwnThread()
    {
        if (FHandle)
            ::CloseHandle(FHandle);
    }
    TOwnThread(const TOwnThread&) = delete;
    TOwnThread& operator=(const TOwnThread&) = delete;
    HANDLE Handle() const { return FHandle; }

private:
    HANDLE FHandle = nullptr;
};

}  // namespace

namespace os {

bool ReadFileUnlessStopped(THandle Handle, THandle StopEvent, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    thread_local const TOwnThread Thread;
    if (!Thread.Handle())
        return false;
    {
        std::lock_guard Lock(ReadsLock);
        // Checked under the lock: a StopRead from now on finds the read.
        if (IsSet(StopEvent)) {
            SetLastError(kErrorOperationAborted);
            return false;
        }
        Reads.push_back({StopEvent, Thread.Handle()});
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
    // cancel then): retry until the read is cancelled or has returned.
    for (;;) {
        {
            std::lock_guard Lock(ReadsLock);
            const auto Found = std::find_if(Reads.begin(), Reads.end(), [StopEvent](const TPendingRead& Pending) {
                return Pending.StopEvent == StopEvent;
            });
            if (Found == Reads.end() || CancelSynchronousIo(Found->Thread))
                return true;
        }
        SwitchToThread();
    }
}

}  // namespace os

}  // namespace cps
