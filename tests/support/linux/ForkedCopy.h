// A part of a Linux test run in a forked copy of the test program, as a host
// program that forks would run it. The copy reports by its exit code; one
// that hangs is ended by an alarm at the wait limit, so that the test fails
// instead of hanging.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

class TForkedCopy {
public:
    // Forks; the copy runs Body and ends with its result (_exit: no test
    // report, no exit handlers), or with 99 when Body raises.
    explicit TForkedCopy(const std::function<int()>& Body);
    // A copy not waited for is killed and reaped.
    ~TForkedCopy();
    TForkedCopy(const TForkedCopy&) = delete;
    TForkedCopy& operator=(const TForkedCopy&) = delete;

    bool Started() const { return FPid > 0; }
    // Waits for the copy's end: its exit code, 128 + the signal that ended it
    // (SIGALRM: it ran out of time), or -1 when there is no copy.
    int Wait();

private:
    pid_t FPid = -1;
};

// What an exit code of Wait() says, for a failure message.
std::string DescribeCopyEnd(int Code);

}  // namespace testsupport
