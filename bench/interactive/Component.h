// The component doing what the plain loops of Plain.h do.
#pragma once

#include <cstddef>
#include <memory>

#include <process/ConsoleProcess.h>

#include "Plain.h"

namespace interactive {

// Starts the child again and again through one TConsoleProcess, each time
// until its OnTerminate (with Redirect its output read to its end first).
class TComponentStarts {
public:
    TComponentStarts(TChildKind Kind, bool Redirect);
    // One start; false when it failed or the output was not the expected one.
    // RunSeconds receives the time spent in Run() alone.
    bool Start(double& RunSeconds);

private:
    cps::TConsoleProcess FProcess{nullptr};
    TChildKind FKind;
    bool FRedirect;
    int FLines = 0;
    cps::Cardinal FExitCode = 0;
    bool FEnded = false;
};

// Runs abandoned during a flood, one after another: each run of the flooding
// child is abandoned at its first line event, by StopWaiting or by destroying
// the component, and is done once this process has no more threads than
// before the first (its workers have ended or wait for the next run).
class TComponentAbandons {
public:
    explicit TComponentAbandons(bool Destroy);
    // One run; false when it failed, or its threads outlived the deadline.
    bool Abandon();

private:
    bool RunAndAbandon();
    // Tells, on stderr, what failed with the thread count and the threads.
    void ReportThreads(const char* What) const;
    std::unique_ptr<cps::TConsoleProcess> FProcess;
    bool FDestroy;
    bool FSeen = false;
    std::size_t FBaseThreads = 0;
    int FRuns = 0;
};

// The echoing child run by the component: a line written with Write comes
// back as a line event.
class TComponentEcho {
public:
    TComponentEcho();
    ~TComponentEcho();
    bool Started() const { return FStarted; }
    // Line holds Size - 1 characters and an LF; true once the line event with
    // those characters has been raised.
    bool RoundTrip(const char* Line, std::size_t Size);

private:
    cps::TConsoleProcess FProcess{nullptr};
    cps::String FExpected;
    bool FReceived = false;
    bool FEnded = false;
    bool FStarted = false;
};

}  // namespace interactive
