// CloseApplication on Windows, with the test child's visible and hidden
// windows: WM_CLOSE reaches only the visible one (the hidden one is not a
// console window), WM_QUIT reaches the thread that owns them.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using namespace std::chrono_literals;

struct TCloseCase {
    const char* Name;
    bool SendQuit;
    Cardinal ExitCode;  // the child's: 10 visible window closed, 11 hidden one, 12 quit
};

class CloseApplicationWin32 : public ::testing::TestWithParam<TCloseCase> {};

TEST_P(CloseApplicationWin32, ReachesTheRightWindowsOfTheChild)
{
    TConsoleProcess Process(nullptr);
    bool Ready = false;
    std::vector<Cardinal> ExitCodes;
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetOnRead([&Ready](TObject*, const String& S, bool) { Ready = Ready || S == u"ready"; });
    Process.OnTerminate = [&ExitCodes](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    Process.SetCommandLine(testsupport::ChildCommandLine({u"windows"}));
    Process.Run();
    ASSERT_TRUE(testsupport::WaitUntil("the child's window", [&] { return Ready; }));
    EXPECT_TRUE(Process.CloseApplication(GetParam().SendQuit));
    ASSERT_TRUE(testsupport::WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{GetParam().ExitCode});
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseApplicationWin32,
                         ::testing::Values(TCloseCase{"Close", false, 10}, TCloseCase{"Quit", true, 12}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
