#include "OwnLoop.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

HANDLE Native(int Value)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(Value));
}

}  // namespace

TOwnLoop::TOwnLoop()
{
    const HANDLE Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!Event)
        throw std::runtime_error("CreateEvent");
    FOwn = static_cast<int>(reinterpret_cast<std::intptr_t>(Event));
}

TOwnLoop::~TOwnLoop()
{
    CloseHandle(Native(FOwn));
}

TOwnLoop::TWoken TOwnLoop::Wait(std::chrono::steady_clock::time_point Deadline)
{
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    const HANDLE Event = Native(FOwn);
    // MWMO_INPUTAVAILABLE: messages left in the queue by the last handling
    // wake it too, not only new ones.
    const DWORD Result = MsgWaitForMultipleObjectsEx(1, &Event, static_cast<DWORD>(std::max<std::int64_t>(Left.count(), 0)),
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (Result == WAIT_OBJECT_0)
        return Own;
    if (Result == WAIT_OBJECT_0 + 1)
        return Messages;
    if (Result == WAIT_TIMEOUT)
        return Timeout;
    throw std::runtime_error("MsgWaitForMultipleObjectsEx");
}

void TOwnLoop::SignalOwn()
{
    SetEvent(Native(FOwn));
}

void TOwnLoop::ClearOwn()
{
    ResetEvent(Native(FOwn));
}
