// The test child started with its standard handles on pipes, and a collector
// of what it writes, for the tests of the watch and input threads.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <platform/Process.h>

#include "StdPipes.h"
#include "support/Wait.h"

using namespace cps;

using namespace std::chrono_literals;

// Reads a handle until its pipe breaks, on a thread of its own.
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
    // Pumps messages until at least Count bytes arrived; a failure when the
    // pipe ended first or the time ran out.
    [[nodiscard]] ::testing::AssertionResult WaitForSize(std::size_t Count,
                                                         std::chrono::milliseconds Timeout = testsupport::kWaitLimit);
    [[nodiscard]] ::testing::AssertionResult WaitForEnd(std::chrono::milliseconds Timeout = testsupport::kWaitLimit);

private:
    void Run();

    THandle FHandle;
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
    // Waits (without handling messages) for the child's end; a failure when
    // Timeout passed first.
    [[nodiscard]] ::testing::AssertionResult WaitForExit(std::chrono::milliseconds Timeout = testsupport::kWaitLimit);

private:
    THandle FGuard = 0;  // our own copy of the process handle, for the clean-up
    std::unique_ptr<TPipeCollector> FOutput;
    std::unique_ptr<TPipeCollector> FErrorOutput;
};

// Count pseudo-random bytes of every value, different for every Seed, so that
// a lost, doubled or reordered piece shows.
AnsiString Pattern(std::size_t Count, unsigned Seed = 0);
