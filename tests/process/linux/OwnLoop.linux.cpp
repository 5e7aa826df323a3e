#include "OwnLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <platform/Application.h>

TOwnLoop::TOwnLoop() : FOwn(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FOwn < 0)
        throw std::runtime_error("eventfd");
}

TOwnLoop::~TOwnLoop()
{
    close(FOwn);
}

TOwnLoop::TWoken TOwnLoop::Wait(std::chrono::steady_clock::time_point Deadline)
{
    pollfd Fds[2] = {{FOwn, POLLIN, 0}, {static_cast<int>(cps::Application->WakeHandle()), POLLIN, 0}};
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    const int Ready = poll(Fds, 2, static_cast<int>(std::max<std::int64_t>(Left.count(), 0)));
    if (Ready < 0)
        throw std::runtime_error("poll");
    if (Fds[0].revents & POLLIN)
        return Own;
    if (Fds[1].revents & POLLIN)
        return Messages;
    return Timeout;
}

void TOwnLoop::SignalOwn()
{
    const std::uint64_t One = 1;
    if (write(FOwn, &One, sizeof One) != sizeof One)
        throw std::runtime_error("eventfd write");
}

void TOwnLoop::ClearOwn()
{
    std::uint64_t Count = 0;
    if (read(FOwn, &Count, sizeof Count) < 0)
        throw std::runtime_error("eventfd read");
}
