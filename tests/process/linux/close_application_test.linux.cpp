// CloseApplication on Linux: a console child's window is its terminal, so
// closing it hangs the child up and asking it to quit terminates it.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <vector>

#include <platform/Application.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using namespace std::chrono_literals;

struct TCloseCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* Name;
    bool SendQuit;
    int Signal;
};

class CloseApplicationPosix : public ::testing::TestWithParam<TCloseCase> {};

TEST_P(CloseApplicationPosix, SignalsTheChildWhichEndsAsWatched)
{
    TConsoleProcess Process(nullptr);
    // Collects every code reported, so a second OnTerminate arriving before the comparison below
    // fails the test as well.
    std::vector<Cardinal> ExitCodes;
    Process.OnTerminate = [&ExitCodes](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    Process.SetCommandLine(testsupport::ChildCommandLine({u"sleep"}));
    Process.Run();
    EXPECT_TRUE(Process.CloseApplication(GetParam().SendQuit));
    ASSERT_TRUE(testsupport::WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    // A child ended by a signal is reported as 128 plus the signal's number: SIGHUP (1) gives 129,
    // SIGTERM (15) gives 143, so the code tells which request was sent.
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{128u + static_cast<Cardinal>(GetParam().Signal)});
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseApplicationPosix,
                         ::testing::Values(TCloseCase{"Close", false, SIGHUP}, TCloseCase{"Quit", true, SIGTERM}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
