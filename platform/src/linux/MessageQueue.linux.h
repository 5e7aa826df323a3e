// The process-wide main-thread queue: posted messages in order, and the live
// notification windows they are addressed to.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <platform/Messages.h>

namespace cps {

namespace posix {

class TMessageQueue {
public:
    static TMessageQueue& Instance();

    // Registers a window; its id is never 0 and never reused. Raises EOSError.
    THandle AddWindow(TWndMethod Method);
    // Forgets a window and drops what was posted to it; false for an unknown id.
    bool RemoveWindow(THandle Wnd);
    // Never blocks beyond the short lock; false (last error set) for an unknown id.
    bool Post(THandle Wnd, Cardinal Msg, std::uintptr_t WParam, std::intptr_t LParam);
    // Takes the oldest message and delivers it in the calling thread; false
    // when none is waiting. The wake descriptor is cleared when the queue is
    // found empty, and, with ClearWhenEmptied, also when this takes the last
    // message.
    bool DispatchOne(bool ClearWhenEmptied);
    // Readable while messages wait; cleared by a DispatchOne that finds the
    // queue empty, or that empties it with ClearWhenEmptied.
    int WakeDescriptor() const { return FWakeFd; }

private:
    TMessageQueue();

    struct TPosted {
        THandle Wnd;
        Cardinal Msg;
        std::uintptr_t WParam;
        std::intptr_t LParam;
    };

    void ClearSignalLocked();
    static void LockForFork();
    static void UnlockAfterFork();
    static void RenewInForkedChild();

    std::mutex FLock;
    std::deque<TPosted> FPosted;
    // shared_ptr: a window destroyed from inside its own method lives until
    // that call returns.
    std::unordered_map<THandle, std::shared_ptr<TWndMethod>> FWindows;
    THandle FLastId = 0;
    int FWakeFd = -1;
    // Whether FWakeFd is set, or about to be by a poster that claimed it
    // under FLock; cleared under FLock only, by a read that emptied it, so a
    // queue found empty again costs no read of it.
    bool FSignalled = false;
};

}  // namespace posix

}  // namespace cps
