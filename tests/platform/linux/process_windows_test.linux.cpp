// On Linux a console child's window is its terminal: each process is one
// hidden top-level window of the console module; closing it is SIGHUP and
// asking its thread to quit is SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <platform/ProcessWindows.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

std::vector<os::TTopLevelWindow> WindowsOf(Cardinal ProcessId)
{
    std::vector<os::TTopLevelWindow> Found;
    for (const os::TTopLevelWindow& Window : os::EnumTopLevelWindows())
        if (Window.ProcessId == ProcessId)
            Found.push_back(Window);
    return Found;
}

TEST(ProcessWindowsPosix, EachProcessIsOneHiddenConsoleWindow)
{
    const std::uintptr_t ConsoleModule = os::SystemLibraryModule(u"WINSRV.DLL");
    EXPECT_NE(ConsoleModule, 0u);
    EXPECT_EQ(os::SystemLibraryModule(u"winsrv.dll"), ConsoleModule);
    EXPECT_EQ(os::SystemLibraryModule(u"no-such-library.dll"), 0u);

    TChildProcess Child({u"sleep"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    const Cardinal Pid = Child.Info().dwProcessId;
    const std::vector<os::TTopLevelWindow> Windows = WindowsOf(Pid);
    ASSERT_EQ(Windows.size(), 1u);
    EXPECT_EQ(Windows[0].Wnd, Pid);
    EXPECT_EQ(Windows[0].ThreadId, Pid);
    EXPECT_FALSE(Windows[0].Visible);
    EXPECT_EQ(Windows[0].Instance, ConsoleModule);
    EXPECT_EQ(WindowsOf(static_cast<Cardinal>(getpid())).size(), 1u);
}

TEST(ProcessWindowsPosix, CloseIsHangUpAndQuitIsTerminate)
{
    {
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_TRUE(os::PostCloseToWindow(WindowsOf(Child.Info().dwProcessId).at(0).Wnd));
        EXPECT_EQ(Child.WaitForExit(), 128u + SIGHUP);
        // An ended child has no window left.
        EXPECT_TRUE(WindowsOf(Child.Info().dwProcessId).empty());
    }
    {
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_TRUE(os::PostQuitToThread(WindowsOf(Child.Info().dwProcessId).at(0).ThreadId));
        EXPECT_EQ(Child.WaitForExit(), 128u + SIGTERM);
    }
}

TEST(ProcessWindowsPosix, TestChildHasNoWindowMode)
{
    TChildProcess Child({u"windows"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    EXPECT_EQ(Child.WaitForExit(), 2u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(Child.Output(), "unsupported\n");
}

TEST(ProcessWindowsPosix, IdsThatNameGroupsOfProcessesAreRefused)
{
    // kill() would take 0 as this process group and -1 as every process.
    for (const Cardinal Id : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        SCOPED_TRACE(Id);
        EXPECT_FALSE(os::PostCloseToWindow(Id));
        EXPECT_FALSE(os::PostQuitToThread(Id));
    }
}

}  // namespace
