// A hold on a started child: it keeps naming the child after the child's
// process handle is closed, and once the child has ended nothing done through
// it reaches any process.
#include <gtest/gtest.h>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/ProcessControl.h>
#include <platform/ProcessSnapshot.h>

#include "support/ChildProcess.h"
#include "support/ProcessIds.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessControl, HoldNamesTheRunningChildWithItsListing)
{
    TChildProcess Child({u"sleep"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    THandle Hold = os::HoldChild(Child.Info().hProcess);
    ASSERT_NE(Hold, 0u) << os::GetLastError();
    EXPECT_NE(Hold, Child.Info().hProcess);
    EXPECT_TRUE(os::ChildRunning(Hold));

    os::TListedProcess Listed{};
    ASSERT_TRUE(os::GetChildListing(Hold, Listed)) << os::GetLastError();
    EXPECT_EQ(Listed.ProcessId, Child.Info().dwProcessId);
    const os::TListedProcess Now = ListingOf(Listed.ProcessId);
    EXPECT_EQ(Listed.StartTime, Now.StartTime);
    EXPECT_EQ(Listed.ParentProcessId, Now.ParentProcessId);

    // The kill through the hold is the child's, with its code.
    EXPECT_TRUE(os::TerminateProcess(Hold, 9));
    EXPECT_EQ(Child.WaitForExit(), 9u);
    EXPECT_TRUE(CloseAndClear(Hold));
}

TEST(ProcessControl, EndedChildIsGoneForEverythingDoneThroughItsHold)
{
    THandle Hold = 0;
    {
        TChildProcess Child({u"exit", u"5"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        Hold = os::HoldChild(Child.Info().hProcess);
        ASSERT_NE(Hold, 0u) << os::GetLastError();
        ASSERT_EQ(Child.WaitForExit(), 5u);
    }
    // Its process handle is closed: on Linux it is reaped, and its id free.
    os::SetLastError(0);
    EXPECT_FALSE(os::ChildRunning(Hold));
    EXPECT_EQ(os::GetLastError(), kErrorProcessGone);
    for (const bool SendQuit : {false, true}) {
        os::SetLastError(0);
        EXPECT_FALSE(os::AskChildToClose(Hold, SendQuit));
        EXPECT_EQ(os::GetLastError(), kErrorProcessGone);
    }
    os::TListedProcess Listed{};
    os::SetLastError(0);
    EXPECT_FALSE(os::GetChildListing(Hold, Listed));
    EXPECT_EQ(os::GetLastError(), kErrorProcessGone);
    EXPECT_TRUE(CloseAndClear(Hold));
}

}  // namespace
