// The watch thread: exit codes, stop requests, and its own process handle.
#include <gtest/gtest.h>

#include <string>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>
#include <platform/Process.h>

#include "RedirectedChild.h"
#include "ThreadWatch.h"
#include "WaitForProcessThread.h"
#include "support/TestEvent.h"

using namespace cps;
using testsupport::TTestEvent;

namespace {

String Number(Cardinal Value) { return Utf8ToString(std::to_string(Value)); }

// Signals BodyStarted when the body asks for the thread's name, its first step.
class TProbedWaitThread : public TWaitForProcessThread {
public:
    TProbedWaitThread(THandle ProcessHandle, THandle BodyStarted)
        : TWaitForProcessThread(ProcessHandle), FBodyStarted(BodyStarted)
    {
    }
    String ThreadName() const override
    {
        os::SetEvent(FBodyStarted);
        return TWaitForProcessThread::ThreadName();
    }

private:
    THandle FBodyStarted;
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

TEST(TWaitForProcessThread, StopWhileWaitingReportsAllOnesAndLeavesTheChildRunning)
{
    TRedirectedChild Child({u"wait-stdin", u"3"});
    TTestEvent BodyStarted;
    TThreadWatch Watch(new TProbedWaitThread(Child.Info.hProcess, BodyStarted.Handle()));
    Watch.Start();
    // The body does not look at the terminated flag: once it has begun, only
    // its wait can see the stop request.
    ASSERT_TRUE(BodyStarted.Wait("the body"));
    Watch->TerminateThread();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0xFFFFFFFFu);

    EXPECT_FALSE(Child.WaitForExit(0ms));
    Child.Local.SetWrite(0);  // end of input: the child exits by itself
    EXPECT_TRUE(Child.WaitForExit());
}

TEST(TWaitForProcessThread, StopBeforeTheBodyRunsSkipsItAndLeavesZero)
{
    TRedirectedChild Child({u"exit", u"5"});
    TTestEvent BodyStarted;
    TThreadWatch Watch(new TProbedWaitThread(Child.Info.hProcess, BodyStarted.Handle()));
    Watch->TerminateThread();
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
    EXPECT_FALSE(BodyStarted.IsSet());
}

TEST(TWaitForProcessThread, KeepsWatchingWhenTheCallerClosesItsHandleDuringTheWait)
{
    TRedirectedChild Child({u"wait-stdin", u"4"});
    TTestEvent BodyStarted;
    TThreadWatch Watch(new TProbedWaitThread(Child.Info.hProcess, BodyStarted.Handle()));
    Watch.Start();
    ASSERT_TRUE(BodyStarted.Wait("the body"));
    ASSERT_TRUE(CloseAndClear(Child.Info.hProcess));
    Child.Local.SetWrite(0);
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 4u);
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
