#include "linux/MessageQueue.linux.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <platform/Application.h>
#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace posix {

TMessageQueue& TMessageQueue::Instance()
{
    // Never destroyed: worker threads may still post while the program exits.
    static TMessageQueue* const Queue = [] {
        auto* const Made = new TMessageQueue;
        pthread_atfork(LockForFork, UnlockAfterFork, RenewInForkedChild);
        return Made;
    }();
    return *Queue;
}

// The lock is held across fork(), so that the child's queue is whole.
void TMessageQueue::LockForFork() { Instance().FLock.lock(); }
void TMessageQueue::UnlockAfterFork() { Instance().FLock.unlock(); }

// The forked child's wake descriptor would be the parent's eventfd: a
// dispatch on either side would clear the other's signal. The child gets an
// eventfd of its own under the same number, set when messages wait or a
// poster of the parent had claimed the signal.
void TMessageQueue::RenewInForkedChild()
{
    TMessageQueue& Queue = Instance();
    const int Own = eventfd(Queue.FSignalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (Own >= 0 && Own != Queue.FWakeFd) {
        dup3(Own, Queue.FWakeFd, O_CLOEXEC);
        close(Own);
    }
    Queue.FLock.unlock();
}

TMessageQueue::TMessageQueue()
{
    FWakeFd = KeepAboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (FWakeFd < 0) {
        SetLastErrorFromErrno();
        RaiseLastOSError(u"eventfd (message queue)");
    }
}

THandle TMessageQueue::AddWindow(TWndMethod Method)
{
    auto Shared = std::make_shared<TWndMethod>(std::move(Method));
    std::lock_guard Lock(FLock);
    if (FLastId == 0xFFFFFFFF)
        RaiseOSError(EMFILE, u"AllocateHWnd");
    const THandle Id = ++FLastId;
    FWindows.emplace(Id, std::move(Shared));
    return Id;
}

bool TMessageQueue::RemoveWindow(THandle Wnd)
{
    std::shared_ptr<TWndMethod> Removed;  // released after the lock
    std::lock_guard Lock(FLock);
    const auto Found = FWindows.find(Wnd);
    if (Found == FWindows.end()) {
        os::SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Removed = std::move(Found->second);
    FWindows.erase(Found);
    std::erase_if(FPosted, [Wnd](const TPosted& Posted) { return Posted.Wnd == Wnd; });
    if (FPosted.empty())
        ClearSignalLocked();
    return true;
}

bool TMessageQueue::Post(THandle Wnd, Cardinal Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    bool Wake = false;
    {
        std::lock_guard Lock(FLock);
        if (FWindows.find(Wnd) == FWindows.end()) {
            os::SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        FPosted.push_back({Wnd, Msg, WParam, LParam});
        // Claimed under the lock, set after it: the main thread, woken at
        // once, then finds the lock free instead of sleeping on it.
        Wake = !FSignalled;
        FSignalled = true;
    }
    // Fails only if the descriptor is gone, which the queue never lets happen.
    if (Wake)
        SetEventDescriptor(FWakeFd);
    return true;
}

bool TMessageQueue::DispatchOne(bool ClearWhenEmptied)
{
    TMessage Message{};
    std::shared_ptr<TWndMethod> Method;
    {
        std::lock_guard Lock(FLock);
        // Messages of destroyed windows are removed with the window, so the
        // first one waiting has a live receiver.
        while (!Method && !FPosted.empty()) {
            const TPosted Posted = FPosted.front();
            FPosted.pop_front();
            const auto Found = FWindows.find(Posted.Wnd);
            if (Found != FWindows.end()) {
                Method = Found->second;
                Message = TMessage{Posted.Msg, Posted.WParam, Posted.LParam, 0};
            }
        }
        if (FPosted.empty() && (ClearWhenEmptied || !Method))
            ClearSignalLocked();
    }
    if (!Method)
        return false;
    try {
        (*Method)(Message);
    } catch (...) {
        // Last line of defence: the receivers hand their own exceptions over.
        try {
            Application->HandleException(nullptr);
        } catch (...) {
            // A handler that raises itself has nobody left to report to.
        }
    }
    return true;
}

void TMessageQueue::ClearSignalLocked()
{
    // A poster sets the descriptor after its lock: one that finds nothing to
    // read yet stays claimed, and its wake-up, when it comes, lands here again.
    if (FSignalled)
        FSignalled = !TakeEventDescriptor(FWakeFd);
}

}  // namespace posix

}  // namespace cps
