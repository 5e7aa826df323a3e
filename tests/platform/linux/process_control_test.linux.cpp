// On Linux a console child's window is its terminal: asking it to close hangs
// it up, asking it to quit terminates it.
#include <gtest/gtest.h>

#include <signal.h>

#include <platform/ProcessControl.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessControlPosix, CloseIsHangUpAndQuitIsTerminate)
{
    for (const bool SendQuit : {false, true}) {
        SCOPED_TRACE(SendQuit);
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_TRUE(os::AskChildToClose(Child.Info().hProcess, SendQuit));
        EXPECT_EQ(Child.WaitForExit(), 128u + (SendQuit ? SIGTERM : SIGHUP));
    }
}

TEST(ProcessControlPosix, TestChildHasNoWindowMode)
{
    TChildProcess Child({u"windows"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    EXPECT_EQ(Child.WaitForExit(), 2u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(Child.Output(), "unsupported\n");
}

}  // namespace
