// Manual-reset events are eventfds: readable while set. The wait for several
// handles polls their descriptors (eventfds, pidfds, pipe ends).
#include <platform/Handles.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace {

// Setting an event and waking on it order memory as Windows events do. The
// system calls already act as barriers; this makes the ordering part of the
// C++ memory model too (and visible to ThreadSanitizer).
std::atomic<std::uint64_t> EventSequence{0};

constexpr Cardinal kMaximumWaitObjects = 64;  // as on Windows

}  // namespace

namespace os {

THandle CreateManualResetEvent()
{
    const int Fd = posix::KeepAboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (Fd < 0) {
        posix::SetLastErrorFromErrno();
        return 0;
    }
    return static_cast<THandle>(Fd);
}

bool SetEvent(THandle Event)
{
    const int Fd = posix::HandleDescriptor(Event);
    if (Fd < 0)
        return false;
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
