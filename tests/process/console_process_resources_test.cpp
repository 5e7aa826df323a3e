// An abandoned run gives its threads and handles back at once, also while its
// child neither writes nor ends: StopWaiting and destroying the component
// wake the blocked reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <platform/Application.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/ProcessResources.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::ChildCommandLine;
using testsupport::OwnHandleCount;
using testsupport::OwnThreadCount;
using testsupport::TProcessById;
using testsupport::WaitUntil;

namespace {

constexpr int kRuns = 20;

class ConsoleProcessResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One run of each kind first, one that ends by itself and one
        // abandoned while its child runs (then ended), so that whatever the
        // system or the platform layer starts once for them (a reaper thread,
        // the notification window, the collecting of unwatched children) is
        // part of the counts taken after. They may still include a worker
        // that is about to end, so they are upper bounds.
        {
            TConsoleProcess Process(nullptr);
            Process.SetConsoleOptions({coOwnerData, coRedirect, coSeparateError});
            Process.SetCommandLine(ChildCommandLine({u"exit", u"0"}));
            bool Ended = false;
            Process.OnTerminate = [&](TObject*, Cardinal) { Ended = true; };
            Process.Run();
            ASSERT_TRUE(WaitUntil("the end of the first run", [&] { return Ended; }));
            RunSilentChild(Process, true);
            Process.StopWaiting();
        }
        for (const TProcessById& Child : Children) {
            Child.Kill();
            ASSERT_TRUE(Child.WaitForEnd());
        }
        Children.clear();
        Threads = OwnThreadCount();
        Handles = OwnHandleCount();
        ASSERT_GT(Threads, 0u);
    }

    void TearDown() override
    {
        for (const TProcessById& Child : Children)
            Child.Kill();
    }

    // Starts a child that stays silent and never ends by itself.
    void RunSilentChild(TConsoleProcess& Process, bool SeparateError)
    {
        Process.SetConsoleOptions(SeparateError ? TConsoleOptions{coOwnerData, coRedirect, coSeparateError}
                                                : TConsoleOptions{coOwnerData, coRedirect});
        Process.SetCommandLine(ChildCommandLine({u"sleep"}));
        Process.Run();
        // Each holds a handle of its own to its child: counted below.
        Children.emplace_back(Process.ProcessInfo().dwProcessId);
    }

    // The threads of an abandoned run only have to return from their wakened
    // waits: they are gone while the silent children still run. So are the
    // run's handles, which shows once the children have ended (until then
    // the system may keep a reference to each for collecting it).
    void ExpectEverythingGivenBack()
    {
        EXPECT_TRUE(WaitUntil("the threads of the abandoned runs to end", [&] { return OwnThreadCount() <= Threads; }))
            << "threads " << Threads << " -> " << OwnThreadCount();
        for (const TProcessById& Child : Children) {
            Child.Kill();
            EXPECT_TRUE(Child.WaitForEnd());
        }
        if (Handles == 0)
            return;  // no handle count here
        // Each child's own handle here is still open.
        const std::size_t Expected = Handles + Children.size();
        EXPECT_TRUE(WaitUntil("the handles of the abandoned runs closed", [&] { return OwnHandleCount() <= Expected; }))
            << "handles " << Expected << " -> " << OwnHandleCount();
    }

    std::size_t Threads = 0;
    std::size_t Handles = 0;
    std::vector<TProcessById> Children;
};

TEST_F(ConsoleProcessResourcesTest, StopWaitingOnASilentChildGivesEverythingBack)
{
    TConsoleProcess Process(nullptr);
    for (int Run = 0; Run < kRuns; ++Run) {
        RunSilentChild(Process, Run % 2 == 1);
        Process.StopWaiting();
    }
    ExpectEverythingGivenBack();
}

TEST_F(ConsoleProcessResourcesTest, DestroyingTheComponentOfASilentChildGivesEverythingBack)
{
    for (int Run = 0; Run < kRuns; ++Run) {
        auto Process = std::make_unique<TConsoleProcess>(nullptr);
        RunSilentChild(*Process, Run % 2 == 1);
        Process.reset();
    }
    ExpectEverythingGivenBack();
}

}  // namespace
