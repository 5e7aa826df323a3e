// The windows of a process: enumeration with owner, visibility and module,
// WM_CLOSE to a window, WM_QUIT to a thread, and system library modules.
#include <gtest/gtest.h>

#include <sstream>

#include <platform/Process.h>
#include <platform/ProcessWindows.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

// The test child in "windows" mode, with the ids it printed.
struct TWindowsChild {
    TWindowsChild() : Child({u"windows"})
    {
        if (!Child.Started()) {
            Problem = "the child did not start, error " + std::to_string(Child.StartError());
            return;
        }
        if (const ::testing::AssertionResult Waited = Child.WaitForOutput("ready\n"); !Waited) {
            Problem = Waited.message();
            // A child that gave up says why through its exit code.
            if (const std::optional<Cardinal> Code = Child.WaitForExit())
                Problem += "; it ended with code " + std::to_string(*Code);
            return;
        }
        const std::vector<std::string> Lines = Child.OutputLines("windows ");
        std::istringstream Fields(Lines.size() == 1 ? Lines[0].substr(8) : std::string());
        Ready = static_cast<bool>(Fields >> Visible >> Hidden >> ThreadId);
        if (!Ready)
            Problem = "no window ids in \"" + Child.Output() + "\"";
    }
    std::vector<os::TTopLevelWindow> Windows() const
    {
        std::vector<os::TTopLevelWindow> Found;
        for (const os::TTopLevelWindow& Window : os::EnumTopLevelWindows())
            if (Window.ProcessId == Child.Info().dwProcessId)
                Found.push_back(Window);
        return Found;
    }
    TChildProcess Child;
    bool Ready = false;
    std::string Problem;  // why it is not ready
    Cardinal Visible = 0;
    Cardinal Hidden = 0;
    Cardinal ThreadId = 0;
};

TEST(ProcessWindowsWin32, ListsTheChildsWindowsWithOwnerVisibilityAndModule)
{
    TWindowsChild Child;
    ASSERT_TRUE(Child.Ready) << Child.Problem;
    // Besides its own two windows a GUI thread may own hidden ones of the
    // system (the input method's).
    const os::TTopLevelWindow* Visible = nullptr;
    const os::TTopLevelWindow* Hidden = nullptr;
    const std::vector<os::TTopLevelWindow> Windows = Child.Windows();
    for (const os::TTopLevelWindow& Window : Windows) {
        EXPECT_EQ(Window.ThreadId, Child.ThreadId);
        if (Window.Wnd == Child.Visible)
            Visible = &Window;
        else if (Window.Wnd == Child.Hidden)
            Hidden = &Window;
        else
            EXPECT_FALSE(Window.Visible) << "window " << Window.Wnd;
    }
    ASSERT_TRUE(Visible && Hidden) << Windows.size() << " windows";
    EXPECT_TRUE(Visible->Visible);
    EXPECT_FALSE(Hidden->Visible);
    EXPECT_EQ(Child.ThreadId, Child.Child.Info().dwThreadId);
    // Both belong to the child's own module.
    EXPECT_NE(Visible->Instance, 0u);
    EXPECT_EQ(Visible->Instance, Hidden->Instance);
}

TEST(ProcessWindowsWin32, CloseGoesToTheWindowAndQuitToTheThread)
{
    const struct {
        const char* Name;
        int Target;  // 0 visible window, 1 hidden window, 2 thread
        Cardinal ExitCode;
    } Cases[] = {{"visible window", 0, 10}, {"hidden window", 1, 11}, {"thread", 2, 12}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TWindowsChild Child;
        ASSERT_TRUE(Child.Ready) << Child.Problem;
        if (Case.Target == 2)
            EXPECT_TRUE(os::PostQuitToThread(Child.ThreadId));
        else
            EXPECT_TRUE(os::PostCloseToWindow(Case.Target == 0 ? Child.Visible : Child.Hidden));
        EXPECT_EQ(Child.Child.WaitForExit(), Case.ExitCode);
    }
}

TEST(ProcessWindowsWin32, PostingToWhatDoesNotExistFails)
{
    Cardinal Gone = 0;
    {
        TWindowsChild Child;
        ASSERT_TRUE(Child.Ready) << Child.Problem;
        Gone = Child.Hidden;
        EXPECT_TRUE(os::PostQuitToThread(Child.ThreadId));
        ASSERT_EQ(Child.Child.WaitForExit(), 12u);
    }
    // Window handles carry a use counter, so the ended child's stays unused.
    EXPECT_FALSE(os::PostCloseToWindow(Gone));
    // 0 would be this thread, not a window.
    EXPECT_FALSE(os::PostCloseToWindow(0));
    EXPECT_FALSE(os::PostQuitToThread(0));
}

TEST(ProcessWindowsWin32, SystemLibraryModuleLoadsFromTheSystemDirectoryOnly)
{
    EXPECT_NE(os::SystemLibraryModule(u"kernel32.dll"), 0u);
    EXPECT_EQ(os::SystemLibraryModule(u"cps-no-such-library.dll"), 0u);
    // A library that exists only beside the program is not found.
    EXPECT_EQ(os::SystemLibraryModule(u"cps_child.exe"), 0u);
}

}  // namespace
