// An event loop of a program's own, as one that embeds the component has:
// it sleeps in the OS's wait on the component's messages and on a source of
// its own (Linux: poll on Application->WakeHandle() and an eventfd; Windows:
// MsgWaitForMultipleObjectsEx on the thread's message queue and an event).
#pragma once

#include <chrono>

class TOwnLoop {
public:
    enum TWoken { Messages, Own, Timeout };

    TOwnLoop();
    ~TOwnLoop();
    TOwnLoop(const TOwnLoop&) = delete;
    TOwnLoop& operator=(const TOwnLoop&) = delete;

    // Sleeps until one of the two sources is ready or Deadline passes; the
    // own source wins when both are.
    TWoken Wait(std::chrono::steady_clock::time_point Deadline);
    // Makes the own source ready, from any thread; Clear takes that back.
    void SignalOwn();
    void ClearOwn();

private:
    int FOwn;  // Linux: the eventfd; Windows: the event handle's value
};
