// Manual-reset events are eventfds: readable while set. The wait for several
// handles polls their descriptors (eventfds, pidfds, pipe ends).
//
// A closed event is kept open, cleared, for the next CreateManualResetEvent
// (a few of them), instead of being closed and made again for every worker
// of every run. Most are never set (a worker's stop event, when the worker
// ends by itself): those need no clearing either.
#include <platform/Handles.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace {

// Setting an event and waking on it order memory as Windows events do. The
// system calls already act as barriers; this makes the ordering part of the
// C++ memory model too (and visible to ThreadSanitizer).
std::atomic<std::uint64_t> EventSequence{0};

constexpr Cardinal kMaximumWaitObjects = 64;  // as on Windows

// The most closed events kept for reuse.
constexpr std::size_t kMaxKeptEvents = 8;

// The events handed out, each with whether it may have been set since, and
// the closed ones kept, all clear. Never destroyed: workers may close their
// events while the program exits.
struct TEvents {
    std::mutex Lock;
    std::unordered_map<int, bool> Open;  // descriptor -> may have been set
    std::vector<int> Kept;
};

TEvents& Events()
{
    static auto* const Instance = new TEvents;
    return *Instance;
}

// Records Fd as an event handed out clear.
void EventHandedOut(int Fd)
{
    TEvents& E = Events();
    std::lock_guard Lock(E.Lock);
    E.Open[Fd] = false;
}

}  // namespace

namespace posix {

bool KeepClosedEvent(int Fd)
{
    TEvents& E = Events();
    std::lock_guard Lock(E.Lock);
    const auto Found = E.Open.find(Fd);
    if (Found == E.Open.end())
        return false;
    const bool MaybeSet = Found->second;
    E.Open.erase(Found);
    if (E.Kept.size() >= kMaxKeptEvents)
        return false;
    // Nobody sets an event once its owner closes it: one cleared now stays
    // clear. One never set needs no clearing.
    if (MaybeSet && !ClearEventDescriptor(Fd))
        return false;
    E.Kept.push_back(Fd);
    return true;
}

}  // namespace posix

namespace os {

THandle CreateManualResetEvent()
{
    {
        TEvents& E = Events();
        std::lock_guard Lock(E.Lock);
        if (!E.Kept.empty()) {
            const int Fd = E.Kept.back();
            E.Kept.pop_back();
            E.Open[Fd] = false;
            return static_cast<THandle>(Fd);
        }
    }
    const int Fd = posix::KeepAboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (Fd < 0) {
        posix::SetLastErrorFromErrno();
        return 0;
    }
    EventHandedOut(Fd);
    return static_cast<THandle>(Fd);
}

bool SetEvent(THandle Event)
{
    const int Fd = posix::HandleDescriptor(Event);
    if (Fd < 0)
        return false;
    {
        TEvents& E = Events();
        std::lock_guard Lock(E.Lock);
        const auto Found = E.Open.find(Fd);
        if (Found != E.Open.end())
            Found->second = true;
    }
    EventSequence.fetch_add(1, std::memory_order_acq_rel);
    if (!posix::SetEventDescriptor(Fd)) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool ResetEvent(THandle Event)
{
    const int Fd = posix::HandleDescriptor(Event);
    if (Fd < 0)
        return false;
    if (!posix::ClearEventDescriptor(Fd)) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

Cardinal WaitForAny(const THandle* Handles, Cardinal Count, Cardinal Milliseconds)
{
    if (Count == 0 || Count > kMaximumWaitObjects) {
        SetLastError(EINVAL);
        return kWaitFailed;
    }
    pollfd Fds[kMaximumWaitObjects];
    for (Cardinal I = 0; I < Count; ++I) {
        const int Fd = posix::HandleDescriptor(Handles[I]);
        if (Fd < 0)
            return kWaitFailed;
        Fds[I] = pollfd{Fd, POLLIN, 0};
    }
    using TClock = std::chrono::steady_clock;
    const auto Deadline = TClock::now() + std::chrono::milliseconds(Milliseconds);
    // The time left is worked out again for each poll, also after a signal.
    const auto PollUntilDeadline = [&] {
        int Timeout = -1;
        if (Milliseconds != kInfinite) {
            const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now()).count();
            Timeout = Left <= 0 ? 0 : static_cast<int>(std::min<decltype(Left)>(Left, 0x7FFFFFFF));
        }
        return poll(Fds, Count, Timeout);
    };
    for (;;) {
        const int Ready = posix::RetryOnInterrupt(PollUntilDeadline);
        if (Ready < 0) {
            posix::SetLastErrorFromErrno();
            return kWaitFailed;
        }
        if (Ready == 0) {
            if (Milliseconds != kInfinite && TClock::now() >= Deadline)
                return kWaitTimeout;
            continue;
        }
        for (Cardinal I = 0; I < Count; ++I) {
            if (Fds[I].revents & POLLNVAL) {
                SetLastError(EBADF);
                return kWaitFailed;
            }
        }
        for (Cardinal I = 0; I < Count; ++I) {
            if (Fds[I].revents != 0) {
                EventSequence.fetch_add(0, std::memory_order_acq_rel);
                return I;
            }
        }
    }
}

}  // namespace os

}  // namespace cps
