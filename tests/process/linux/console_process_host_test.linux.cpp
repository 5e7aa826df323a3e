// A host program that takes its children's exit status itself takes the
// component's child's too: by ignoring SIGCHLD, when the system discards the
// status as the child ends, or by a wait for any child (waitpid(-1)). The run
// must then say that its exit code could not be had, not pass off 0 as the
// child's.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

namespace {

using testsupport::WaitUntil;

const std::vector<std::string> Known{"terminate 7"};
const std::vector<std::string> Unknown{"collected elsewhere", "terminate 0"};

// SIGCHLD ignored while it lives, the disposition before it restored after.
class TChildSignalIgnored {
public:
    TChildSignalIgnored()
    {
        struct sigaction Ignore {};
        Ignore.sa_handler = SIG_IGN;
        FSet = sigaction(SIGCHLD, &Ignore, &FOld) == 0;
    }
    ~TChildSignalIgnored()
    {
        if (FSet)
            sigaction(SIGCHLD, &FOld, nullptr);
    }
    TChildSignalIgnored(const TChildSignalIgnored&) = delete;
    TChildSignalIgnored& operator=(const TChildSignalIgnored&) = delete;
    bool Set() const { return FSet; }

private:
    struct sigaction FOld {};
    bool FSet = false;
};

class ConsoleProcessHost : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const bool Redirect = GetParam();
        Process.SetConsoleOptions(Redirect ? TConsoleOptions{coOwnerData, coRedirect}
                                           : TConsoleOptions{coOwnerData});
        Process.OnTerminate = [this](TObject*, Cardinal Code) { Events.push_back("terminate " + std::to_string(Code)); };
        Application->OnException = [this](TObject* Sender, const std::exception& E) {
            EXPECT_EQ(Sender, &Process);
            const auto* OSError = dynamic_cast<const EOSError*>(&E);
            Events.push_back(OSError && OSError->ErrorCode() == kErrorChildCollectedElsewhere ? "collected elsewhere"
                                                                                              : E.what());
        };
    }
    void TearDown() override { Application->OnException = nullptr; }

    pid_t Child() const { return static_cast<pid_t>(Process.ProcessInfo().dwProcessId); }
    [[nodiscard]] ::testing::AssertionResult WaitForTheEndOfTheRun()
    {
        return WaitUntil("the end of the run", [&] { return Process.State() == psReady && !Events.empty(); });
    }

    TConsoleProcess Process{nullptr};
    std::vector<std::string> Events;
};

// The host is always first here: with SIGCHLD ignored the system drops the
// child's status as it ends, before any wait can see it. The child waits to
// be killed, so that it surely ends only once the signal is ignored.
TEST_P(ConsoleProcessHost, ChildCollectedByTheHostEndsTheRunWithTheErrorNotACode)
{
    Process.SetCommandLine(testsupport::ChildCommandLine({u"sleep"}));
    Process.Run();
    {
        const TChildSignalIgnored Ignored;
        ASSERT_TRUE(Ignored.Set()) << "sigaction: " << errno;
        ASSERT_EQ(kill(Child(), SIGKILL), 0) << errno;
        ASSERT_TRUE(WaitForTheEndOfTheRun());
    }
    EXPECT_EQ(Events, Unknown);
    EXPECT_FALSE(Process.ExitCodeKnown());
    // Nothing was left for anyone to collect.
    const pid_t Left = waitpid(-1, nullptr, WNOHANG);
    const int Error = errno;
    EXPECT_EQ(Left, -1);
    EXPECT_EQ(Error, ECHILD);
}

// A host that waits for any child races the component for the status: the
// component may read it before the host collects it, and then it has the real
// code; otherwise the run says it is lost. Either way the host gets the real
// status, and the run never reports a code the child did not exit with.
TEST_P(ConsoleProcessHost, ChildCollectedByAWaitForAnyChildEndsTheRunWithTheCodeOrTheError)
{
    Process.SetCommandLine(testsupport::ChildCommandLine({u"exit", u"7"}));
    Process.Run();
    pid_t Collected = 0;
    int Status = 0;
    // The component's child is this test's only child.
    std::thread Host([&] { Collected = waitpid(-1, &Status, 0); });
    Host.join();
    ASSERT_TRUE(WaitForTheEndOfTheRun());
    if (Collected == Child()) {
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 7);
        EXPECT_TRUE(Events == Known || Events == Unknown) << ::testing::PrintToString(Events);
    } else {
        // The component collected it: the host found no child at all.
        EXPECT_EQ(Collected, -1);
        EXPECT_EQ(Events, Known);
    }
    EXPECT_EQ(Process.ExitCodeKnown(), Events == Known);
    EXPECT_EQ(Process.ExitCode(), Events == Known ? 7u : 0u);
}

// Without an exception handler the lost code is still no silent 0: the error
// is shown on standard error, and the component says the code is unknown.
TEST_P(ConsoleProcessHost, WithoutAHandlerTheLostCodeIsShownAndKnownToBeLost)
{
    Application->OnException = nullptr;
    Process.SetCommandLine(testsupport::ChildCommandLine({u"sleep"}));
    Process.Run();
    EXPECT_FALSE(Process.ExitCodeKnown()) << "before the child's end";
    ::testing::internal::CaptureStderr();
    {
        const TChildSignalIgnored Ignored;
        ASSERT_TRUE(Ignored.Set()) << "sigaction: " << errno;
        ASSERT_EQ(kill(Child(), SIGKILL), 0) << errno;
        ASSERT_TRUE(WaitForTheEndOfTheRun());
    }
    const std::string Shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Events, std::vector<std::string>{"terminate 0"});
    EXPECT_FALSE(Process.ExitCodeKnown());
    EXPECT_EQ(std::count(Shown.begin(), Shown.end(), '\n'), 1) << Shown;
    EXPECT_NE(Shown.find("GetExitCodeProcess"), std::string::npos) << Shown;
}

INSTANTIATE_TEST_SUITE_P(Watches, ConsoleProcessHost, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Redirected" : "Watched"; });

}  // namespace
