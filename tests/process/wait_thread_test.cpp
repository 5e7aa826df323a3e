// The watch thread: exit codes, stop requests, and its own process handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>
#include <platform/Process.h>

#include "RedirectedChild.h"
#include "ThreadWatch.h"
#include "WaitForProcessThread.h"
#include "support/TestEvent.h"
#include "support/ThreadProbes.h"

using namespace cps;
using testsupport::TTestEvent;

namespace {

String Number(Cardinal Value) { return Utf8ToString(std::to_string(Value)); }

// Input for a watch loop that never has any: it tells when the loop is about
// to wait (the loop asks for the retry delay right before each wait), and
// what the watching thread is called.
class TProbeInput : public TInputPump {
public:
    THandle WriteEvent() const override { return FNeverSet.Handle(); }
    bool FlushOutput() override
    {
        ADD_FAILURE() << "the loop served input that never came";
        return false;
    }
    Cardinal RetryDelay() const override
    {
        FNameKnown = CurrentThreadDebugName(FWatcherName);
        FWaiting.Set();
        return 0;
    }

    [[nodiscard]] ::testing::AssertionResult WaitForTheWait() { return FWaiting.Wait("the watch loop's wait"); }
    bool Waited() const { return FWaiting.IsSet(); }
    // The name debuggers show for the watching thread; false when the system
    // cannot tell.
    bool WatcherName(String& Name) const
    {
        Name = FWatcherName;
        return FNameKnown;
    }

private:
    TTestEvent FNeverSet;
    mutable TTestEvent FWaiting;
    mutable bool FNameKnown = false;
    mutable String FWatcherName;
};

class TWaitThreadExitCode : public ::testing::TestWithParam<Cardinal> {};

TEST_P(TWaitThreadExitCode, ReportsTheChildsExitCodeAfterTheCallerClosedItsHandle)
{
    TRedirectedChild Child({u"exit", Number(GetParam())});
    TThreadWatch Watch(new TWaitForProcessThread(Child.Info.hProcess));
    // The component may close its handle at any time; the thread has its own.
    ASSERT_TRUE(CloseAndClear(Child.Info.hProcess));
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Codes, TWaitThreadExitCode, ::testing::Values(0u, 1u, 7u, 255u));

TEST(TWaitForProcessThread, IsCreatedSuspendedFreeingItselfBelowNormalPriority)
{
    TRedirectedChild Child({u"exit", u"0"});
    TThreadWatch Watch(new TWaitForProcessThread(Child.Info.hProcess));
    EXPECT_TRUE(Watch->FreeOnTerminate());
    EXPECT_EQ(Watch->Priority(), tpLower);
    EXPECT_EQ(Watch->ThreadID(), 0u);
    EXPECT_EQ(Watch->ThreadName(), u"TWaitForProcessThread");
}

// A watch thread, with a probe for its input, on a child that waits for the
// end of its input.
class TWaitForProcessThreadInItsWait : public ::testing::Test {
protected:
    // Starts watching a child that then exits with ExitCode, and waits until
    // the watch loop waits.
    [[nodiscard]] ::testing::AssertionResult StartWatching(Cardinal ExitCode)
    {
        Child = std::make_unique<TRedirectedChild>(std::vector<String>{u"wait-stdin", Number(ExitCode)});
        Watch = std::make_unique<TThreadWatch<TWaitForProcessThread>>(
            new TWaitForProcessThread(Child->Info.hProcess, &Input));
        Watch->Start();
        return Input.WaitForTheWait();
    }

    TProbeInput Input;
    std::unique_ptr<TRedirectedChild> Child;
    std::unique_ptr<TThreadWatch<TWaitForProcessThread>> Watch;
};

TEST_F(TWaitForProcessThreadInItsWait, StopReportsAllOnesAndLeavesTheChildRunning)
{
    // The body does not look at the terminated flag: once it waits, only its
    // wait can see the stop request.
    ASSERT_TRUE(StartWatching(3));
    (*Watch)->TerminateThread();
    ASSERT_TRUE(Watch->WaitForEnd());
    EXPECT_EQ(Watch->ExitCode, 0xFFFFFFFFu);
    String Name;
    if (Input.WatcherName(Name)) {
        // Linux keeps 15 bytes of a thread's name.
        EXPECT_FALSE(Name.empty());
        EXPECT_EQ(String(u"TWaitForProcessThread").compare(0, Name.size(), Name), 0) << "the thread names itself";
    }

    EXPECT_FALSE(Child->WaitForExit(0ms));
    Child->Local.SetWrite(0);  // end of input: the child exits by itself
    EXPECT_TRUE(Child->WaitForExit());
}

TEST(TWaitForProcessThread, StopBeforeTheBodyRunsSkipsItAndLeavesZero)
{
    TRedirectedChild Child({u"exit", u"5"});
    TProbeInput Input;
    TThreadWatch Watch(new TWaitForProcessThread(Child.Info.hProcess, &Input));
    Watch->TerminateThread();
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
    EXPECT_FALSE(Input.Waited());
}

TEST_F(TWaitForProcessThreadInItsWait, KeepsWatchingWhenTheCallerClosesItsHandle)
{
    ASSERT_TRUE(StartWatching(4));
    ASSERT_TRUE(CloseAndClear(Child->Info.hProcess));
    Child->Local.SetWrite(0);
    ASSERT_TRUE(Watch->WaitForEnd());
    EXPECT_EQ(Watch->ExitCode, 4u);
}

TEST(TWaitForProcessThread, RaisesTheOSErrorForAnInvalidProcessHandle)
{
    try {
        TWaitForProcessThread Thread(0x7FFFFF00);
        FAIL() << "no error raised";
    } catch (const EOSError& E) {
        EXPECT_NE(E.ErrorCode(), 0u);
    }
}

}  // namespace
