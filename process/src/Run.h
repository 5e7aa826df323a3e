// One run of the component's child: its tag, the workers that started in it
// and have not yet reported their end, what the watch thread could not tell,
// and the posting of each worker's end.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include <platform/Types.h>

#include <process/ConsoleTypes.h>

namespace cps {

class TRun {
public:
    // Ends are posted to Owner's notification window.
    explicit TRun(TReaderOwner& Owner) : FOwner(Owner) {}
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    // A new run: a new tag, no workers, no watch error.
    void Begin();
    // The current run is given up: its workers are no longer counted, and
    // their ends, should they still arrive, count for nothing.
    void Abandon();
    // A worker of the current run has started: it is counted until the end
    // its token reports has been handled.
    TRunToken Join();
    // Handles CPS_THREAD_FINISHED with Tag: counts the end of a worker of
    // the current run; true when it was the last one.
    bool WorkerEnded(std::intptr_t Tag);
    // The workers of the current run whose end has not been handled yet.
    Integer Workers() const { return FWorkers; }

    // Why the watch thread could not tell the exit code; reported when the
    // run ends.
    void SetWatchError(std::exception_ptr Error) { FWatchError = std::move(Error); }
    std::exception_ptr TakeWatchError() { return std::exchange(FWatchError, nullptr); }

private:
    friend class TRunToken;
    // Posted, not handled at once: the end is counted after the
    // notifications already queued, so the run's end comes after every
    // output event.
    void PostEnd(std::intptr_t Tag);

    TReaderOwner& FOwner;
    std::intptr_t FTag = 0;
    Integer FWorkers = 0;
    std::exception_ptr FWatchError;
};

}  // namespace cps
