// A host program that collects the exit status of any child (waitpid(-1))
// takes the component's child's too. The run must then say that its exit
// code could not be had, not pass off 0 as the child's.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

class ConsoleProcessHost : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { Application->OnException = nullptr; }
};

TEST_P(ConsoleProcessHost, ChildCollectedByTheHostEndsTheRunWithTheErrorNotACode)
{
    const bool Redirect = GetParam();
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions(Redirect ? TConsoleOptions{coOwnerData, coRedirect} : TConsoleOptions{coOwnerData});
    Process.SetCommandLine(testsupport::ChildCommandLine({u"exit", u"7"}));
    std::vector<std::string> Events;
    Process.OnTerminate = [&](TObject*, Cardinal Code) { Events.push_back("terminate " + std::to_string(Code)); };
    Application->OnException = [&](TObject* Sender, const std::exception& E) {
        EXPECT_EQ(Sender, &Process);
        const auto* OSError = dynamic_cast<const EOSError*>(&E);
        Events.push_back(OSError && OSError->ErrorCode() == kErrorChildCollectedElsewhere ? "collected elsewhere"
                                                                                          : E.what());
    };
    // Who gets to the ended child's status first is up to the scheduler: the
    // component may read it before the host collects it, and then it has the
    // real code. Each run checks the case it got; the case where the host
    // was first must come up.
    const std::vector<std::string> Known{"terminate 7"};
    const std::vector<std::string> Unknown{"collected elsewhere", "terminate 0"};
    bool HostWasFirst = false;
    for (int Attempt = 0; Attempt < 50 && !HostWasFirst; ++Attempt) {
        SCOPED_TRACE(Attempt);
        Events.clear();
        Process.Run();
        const pid_t Child = static_cast<pid_t>(Process.ProcessInfo().dwProcessId);
        pid_t Collected = 0;
        int Status = 0;
        // The component's child is this test's only child.
        std::thread Host([&] { Collected = waitpid(-1, &Status, 0); });
        Host.join();
        ASSERT_TRUE(WaitUntil("the end of the run", [&] { return Process.State() == psReady && !Events.empty(); }));
        if (Collected == Child) {
            ASSERT_TRUE(WIFEXITED(Status));
            EXPECT_EQ(WEXITSTATUS(Status), 7);
            HostWasFirst = Events == Unknown;
            EXPECT_TRUE(HostWasFirst || Events == Known) << ::testing::PrintToString(Events);
        } else {
            // The component collected it: the host found no child at all.
            EXPECT_EQ(Collected, -1);
            EXPECT_EQ(Events, Known);
        }
    }
    EXPECT_TRUE(HostWasFirst) << "the component read the exit code first every time";
}

INSTANTIATE_TEST_SUITE_P(Watches, ConsoleProcessHost, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Redirected" : "Watched"; });

}  // namespace
