// On Linux a console child's window is its terminal: asking it to close hangs
// it up, asking it to quit terminates it.
#include <gtest/gtest.h>

#include <signal.h>

#include <platform/ProcessControl.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessClosePosix, CloseIsHangUpAndQuitIsTerminate)
{
    for (const bool SendQuit : {false, true}) {
        SCOPED_TRACE(SendQuit);
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_TRUE(os::AskProcessToClose(Child.Info().dwProcessId, SendQuit));
        EXPECT_EQ(Child.WaitForExit(), 128u + (SendQuit ? SIGTERM : SIGHUP));
    }
}

TEST(ProcessClosePosix, TestChildHasNoWindowMode)
{
    TChildProcess Child({u"windows"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    EXPECT_EQ(Child.WaitForExit(), 2u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(Child.Output(), "unsupported\n");
}

TEST(ProcessClosePosix, IdsThatNameGroupsOfProcessesAreRefused)
{
    // kill() would take 0 as this process group and -1 as every process.
    for (const Cardinal Id : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        for (const bool SendQuit : {false, true}) {
            SCOPED_TRACE(Id);
            EXPECT_FALSE(os::AskProcessToClose(Id, SendQuit));
        }
    }
}

}  // namespace
