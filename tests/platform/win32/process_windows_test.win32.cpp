// The windows of a process: enumeration with owner, visibility and module,
// WM_CLOSE to a window, WM_QUIT to a thread, system library modules, and
// which windows of a process a close request reaches.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include <platform/Process.h>

#include "support/ChildProcess.h"
#include "win32/ProcessWindows.win32.h"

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
    std::vector<win32::TTopLevelWindow> Windows() const
    {
        std::vector<win32::TTopLevelWindow> Found;
        for (const win32::TTopLevelWindow& Window : win32::EnumTopLevelWindows())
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
    const win32::TTopLevelWindow* Visible = nullptr;
    const win32::TTopLevelWindow* Hidden = nullptr;
    const std::vector<win32::TTopLevelWindow> Windows = Child.Windows();
    for (const win32::TTopLevelWindow& Window : Windows) {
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
            EXPECT_TRUE(win32::PostQuitToThread(Child.ThreadId));
        else
            EXPECT_TRUE(win32::PostCloseToWindow(Case.Target == 0 ? Child.Visible : Child.Hidden));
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
        EXPECT_TRUE(win32::PostQuitToThread(Child.ThreadId));
        ASSERT_EQ(Child.Child.WaitForExit(), 12u);
    }
    // Window handles carry a use counter, so the ended child's stays unused.
    EXPECT_FALSE(win32::PostCloseToWindow(Gone));
    // 0 would be this thread, not a window.
    EXPECT_FALSE(win32::PostCloseToWindow(0));
    EXPECT_FALSE(win32::PostQuitToThread(0));
}

TEST(ProcessWindowsWin32, SystemLibraryModuleLoadsFromTheSystemDirectoryOnly)
{
    EXPECT_NE(win32::SystemLibraryModule(u"kernel32.dll"), 0u);
    EXPECT_EQ(win32::SystemLibraryModule(u"cps-no-such-library.dll"), 0u);
    // A library that exists only beside the program is not found.
    EXPECT_EQ(win32::SystemLibraryModule(u"cps_child.exe"), 0u);
}

// A process id, window and thread that name nothing: posts to them fail.
constexpr Cardinal Nobody = 0x7FFFFFF0;

struct TWindowCase {
    const char* Name;
    bool SendQuit;
    bool Visible;
    bool ConsoleModule;
    Cardinal ProcessId;  // 0: the process asked for
    bool Found;
};

void PrintTo(const TWindowCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CloseWindowsProcTest : public ::testing::TestWithParam<TWindowCase> {};

TEST_P(CloseWindowsProcTest, FindsAWindowOnlyWhenWhatItWasSentArrived)
{
    const TWindowCase& Case = GetParam();
    const Cardinal Asked = 4242;
    const std::uintptr_t Instance = Case.ConsoleModule ? win32::ConsoleWindowModule() : win32::ConsoleWindowModule() + 1;
    const win32::TTopLevelWindow Window{Nobody, Nobody, Case.ProcessId ? Case.ProcessId : Asked, Case.Visible, Instance};
    win32::TEnumInfo EnumInfo{Asked, Case.SendQuit, false};
    EXPECT_TRUE(win32::CloseWindowsProc(Window, EnumInfo)) << "the enumeration always goes on";
    EXPECT_EQ(EnumInfo.Found, Case.Found);
    // A window found before stays found.
    EnumInfo.Found = true;
    win32::CloseWindowsProc(Window, EnumInfo);
    EXPECT_TRUE(EnumInfo.Found);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CloseWindowsProcTest,
    ::testing::Values(TWindowCase{"QuitThatCannotBePosted", true, true, false, 0, false},
                      TWindowCase{"CloseOfVisibleThatCannotBePosted", false, true, false, 0, false},
                      TWindowCase{"CloseOfConsoleThatCannotBePosted", false, false, true, 0, false},
                      TWindowCase{"HiddenOtherKindGetsNothingAndCounts", false, false, false, 0, true},
                      TWindowCase{"WindowOfAnotherProcess", false, true, true, Nobody, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
