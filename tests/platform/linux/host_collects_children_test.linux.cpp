// Host programs that collect children themselves: one that ignores SIGCHLD
// cannot start children, and an exit status collected by a wait for any child
// is reported as lost, never as an exit code. Each case runs in a forked
// helper, so that the test program's own signal set-up stays untouched; the
// helper reports which step failed by its exit code.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include <platform/Handles.h>
#include <platform/Process.h>

#include "support/TestChild.h"

using namespace cps;

namespace {

// Runs Body in a forked helper and returns the helper's exit code (or 128 +
// the signal that ended it).
int InHelper(const std::function<int()>& Body)
{
    const pid_t Helper = fork();
    if (Helper == 0)
        _exit(Body());
    int Status = 0;
    if (Helper < 0 || waitpid(Helper, &Status, 0) != Helper)
        return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

bool StartExit7(os::PROCESS_INFORMATION& Info)
{
    String CommandLine = testsupport::ChildCommandLine({u"exit", u"7"});
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    return os::StartProcess(Request, Info);
}

struct TIgnoringHost {
    const char* Name;
    void (*Handler)(int);
    int Flags;
};

void PrintTo(const TIgnoringHost& Host, std::ostream* Out)
{
    *Out << Host.Name;
}

class HostIgnoresChildSignal : public ::testing::TestWithParam<TIgnoringHost> {};

TEST_P(HostIgnoresChildSignal, StartFailsSayingWhy)
{
    const TIgnoringHost Host = GetParam();
    const int Result = InHelper([&] {
        struct sigaction Action {};
        Action.sa_handler = Host.Handler;
        Action.sa_flags = Host.Flags;
        if (sigaction(SIGCHLD, &Action, nullptr) != 0)
            return 10;
        os::PROCESS_INFORMATION Info{};
        if (StartExit7(Info))
            return 11;  // started: its exit code would be lost
        if (os::GetLastError() != kErrorChildSignalIgnored)
            return 12;
        // Back to the default, children start again.
        Action.sa_handler = SIG_DFL;
        Action.sa_flags = 0;
        sigaction(SIGCHLD, &Action, nullptr);
        if (!StartExit7(Info))
            return 13;
        if (os::WaitForAny(&Info.hProcess, 1, kInfinite) != 0)
            return 14;
        Cardinal Code = 0;
        if (!os::GetExitCodeProcess(Info.hProcess, Code) || Code != 7)
            return 15;
        return CloseAndClear(Info.hProcess) ? 0 : 16;
    });
    EXPECT_EQ(Result, 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostIgnoresChildSignal,
                         ::testing::Values(TIgnoringHost{"Ignored", SIG_IGN, 0},
                                           TIgnoringHost{"NoChildWait", SIG_DFL, SA_NOCLDWAIT}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(HostCollectsChildren, WaitForAnyChildLeavesTheExitCodeUnknownNotZero)
{
    const int Result = InHelper([] {
        os::PROCESS_INFORMATION Info{};
        if (!StartExit7(Info))
            return 10;
        // The host's own wait for any child takes the layer's child.
        int Status = 0;
        if (waitpid(-1, &Status, 0) != static_cast<pid_t>(Info.dwProcessId))
            return 11;
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 7)
            return 12;
        // The handle still tells that the child has ended...
        if (os::WaitForAny(&Info.hProcess, 1, kInfinite) != 0)
            return 13;
        // ...but not with which code.
        Cardinal Code = 12345;
        if (os::GetExitCodeProcess(Info.hProcess, Code))
            return 14;
        if (os::GetLastError() != kErrorChildCollectedElsewhere || Code != 12345)
            return 15;
        // Closing the handle still works; nothing is left to reap.
        return CloseAndClear(Info.hProcess) ? 0 : 16;
    });
    EXPECT_EQ(Result, 0);
}

}  // namespace
