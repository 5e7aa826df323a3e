// The test child started with its standard handles on pipes, and a collector
// of what it writes, for the tests of the watch and input threads.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <platform/Application.h>
#include <platform/Process.h>

#include "StdPipes.h"

using namespace cps;

using namespace std::chrono_literals;

// Reads a handle until its pipe breaks, on a thread of its own, and wakes the
// main thread's queue after every read so that WaitUntil re-checks its
// condition.
class TPipeCollector {
public:
    // Takes ownership of Handle.
    explicit TPipeCollector(THandle Handle);
    ~TPipeCollector();
    TPipeCollector(const TPipeCollector&) = delete;
    TPipeCollector& operator=(const TPipeCollector&) = delete;

    AnsiString Data() const;
    std::size_t Size() const;
    bool Ended() const;
    // Pumps messages until at least Count bytes arrived (or the pipe ended).
    bool WaitForSize(std::size_t Count, std::chrono::milliseconds Timeout = 20s);
    bool WaitForEnd(std::chrono::milliseconds Timeout = 20s);

private:
    void Run();

    THandle FHandle;
    THandle FWakeWnd;
    mutable std::mutex FLock;
    AnsiString FData;
    bool FEnded = false;
    std::thread FThread;
};

// The test child with stdin, stdout and stderr on pipes (made by
// CreateStdPipes) whose local ends stay in Local. When the object is destroyed a child that is still
// running is ended, so that no test leaves one behind.
class TRedirectedChild {
public:
    // Starts the test child with Arguments (the mode first); raises EOSError.
    explicit TRedirectedChild(const std::vector<String>& Arguments, bool SeparateError = false);
    ~TRedirectedChild();
    TRedirectedChild(const TRedirectedChild&) = delete;
    TRedirectedChild& operator=(const TRedirectedChild&) = delete;

    TRWEHandles Local;
    os::PROCESS_INFORMATION Info{};

    // The collector of the child's output, started on first use with the
    // local read end.
    TPipeCollector& Output();
    // The same for the error pipe (only with SeparateError).
    TPipeCollector& ErrorOutput();
    // Waits for the child's end; false when Timeout passed first.
    bool WaitForExit(std::chrono::milliseconds Timeout);

private:
    THandle FGuard = 0;  // our own copy of the process handle, for the clean-up
    std::unique_ptr<TPipeCollector> FOutput;
    std::unique_ptr<TPipeCollector> FErrorOutput;
};

// For a condition that no message announces: re-checks it between short
// waits on the message queue until it holds or Timeout has passed.
template <class TPredicate>
bool PollUntil(TPredicate Done, std::chrono::milliseconds Timeout)
{
    const auto Deadline = TApplication::TClock::now() + Timeout;
    while (!Done()) {
        const auto Now = TApplication::TClock::now();
        if (Now >= Deadline)
            return Done();
        Application->HandleMessage(std::min(Deadline, Now + 1ms));
    }
    return true;
}

// Count pseudo-random bytes of every value, different for every Seed, so that
// a lost, doubled or reordered piece shows.
AnsiString Pattern(std::size_t Count, unsigned Seed = 0);
