// RunAndCapture: one call runs a command to its end and hands back its exit
// code and lines, pumping the component's events itself.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <platform/Errors.h>
#include <platform/Text.h>

#include <process/RunCommand.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;
using namespace std::chrono_literals;

namespace {

std::string Hex(const std::string& Bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string Result;
    for (const char C : Bytes) {
        const auto Byte = static_cast<unsigned char>(C);
        Result += kDigits[Byte >> 4];
        Result += kDigits[Byte & 15];
    }
    return Result;
}

std::vector<std::string> Child(std::vector<std::string> Arguments)
{
    Arguments.insert(Arguments.begin(), StringToUtf8(testsupport::ChildPath()));
    return Arguments;
}

using TLines = std::vector<std::string>;

TEST(RunAndCaptureTest, ReturnsTheExitCodeAndTheLinesAsATerminalShowsThem)
{
    const struct {
        std::vector<std::string> Arguments;
        TLines Lines;
        Cardinal ExitCode;
    } Cases[] = {
        {{"raw", Hex("one\ntwo\n")}, {"one", "two"}, 0},
        {{"raw", Hex("a\r\n\nb")}, {"a", "", "b"}, 0},
        {{"raw", Hex("x\ty\rZ\n")}, {"Z        y"}, 0},
        {{"raw", Hex("abc\b\bX")}, {"aXc"}, 0},
        {{"raw", ""}, {}, 0},
        {{"exit", "7"}, {}, 7},
        {{"lines", "3000", "100"}, TLines(3000, ""), 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments[0] + " " + Case.Arguments[1]);
        const TRunResult Result = RunAndCapture(Child(Case.Arguments));
        EXPECT_FALSE(Result.TimedOut);
        EXPECT_EQ(Result.ExitCode, Case.ExitCode);
        EXPECT_TRUE(Result.ExitCodeKnown);
        if (Case.Arguments[0] == "lines") {
            ASSERT_EQ(Result.OutputLines.size(), 3000u);
            for (const std::string& Line : Result.OutputLines)
                ASSERT_EQ(Line.size(), 99u);
        } else {
            EXPECT_EQ(Result.OutputLines, Case.Lines);
        }
        EXPECT_TRUE(Result.ErrorLines.empty());
    }
}

TEST(RunAndCaptureTest, StandardErrorIsSeparateOnlyWhenAsked)
{
    const std::vector<std::string> Arguments = Child({"raw", Hex("both\n"), "both"});
    const TRunResult Shared = RunAndCapture(Arguments);
    EXPECT_EQ(Shared.OutputLines, (TLines{"both", "both"}));
    EXPECT_TRUE(Shared.ErrorLines.empty());

    TRunOptions Options;
    Options.SeparateError = true;
    const TRunResult Separate = RunAndCapture(Arguments, Options);
    EXPECT_EQ(Separate.OutputLines, TLines{"both"});
    EXPECT_EQ(Separate.ErrorLines, TLines{"both"});

    const TRunResult ErrorOnly = RunAndCapture(Child({"raw", Hex("e1\ne2"), "stderr"}), Options);
    EXPECT_TRUE(ErrorOnly.OutputLines.empty());
    EXPECT_EQ(ErrorOnly.ErrorLines, (TLines{"e1", "e2"}));
}

TEST(RunAndCaptureTest, ArgumentsReachTheChildAsGivenAndTheDirectoryIsSet)
{
    TRunOptions Options;
    Options.CurrentDirectory = StringToUtf8(testsupport::ChildPath());
    Options.CurrentDirectory.erase(Options.CurrentDirectory.find_last_of("/\\"));
    const TRunResult Result = RunAndCapture(Child({"report", "two words", "", "q\"uote\\"}), Options);
    ASSERT_EQ(Result.ExitCode, 0u);
    const TLines Expected = {"argv 2 two words", "argv 3 ", "argv 4 q\"uote\\"};
    for (const std::string& Line : Expected)
        EXPECT_NE(std::find(Result.OutputLines.begin(), Result.OutputLines.end(), Line), Result.OutputLines.end())
            << Line;
    EXPECT_NE(std::find(Result.OutputLines.begin(), Result.OutputLines.end(), "cwd " + Options.CurrentDirectory),
              Result.OutputLines.end());
}

TEST(RunAndCaptureTest, TheTimeLimitKillsAChildThatDoesNotEnd)
{
    TRunOptions Options;
    Options.TimeLimit = 200ms;
    const auto Start = std::chrono::steady_clock::now();
    const TRunResult Result = RunAndCapture(Child({"sleep"}), Options);
    EXPECT_TRUE(Result.TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - Start, 200ms);

    // A child that ends in time is no time-out.
    Options.TimeLimit = testsupport::kWaitLimit;
    const TRunResult InTime = RunAndCapture(Child({"exit", "4"}), Options);
    EXPECT_FALSE(InTime.TimedOut);
    EXPECT_EQ(InTime.ExitCode, 4u);
}

// The child ends at once with 4 and leaves a process running that holds its
// output: the time limit kills that one too, and the child's code stands.
TEST(RunAndCaptureTest, TheTimeLimitKillsWhatTheChildLeftRunningAndKeepsItsExitCode)
{
    TRunOptions Options;
    Options.TimeLimit = 1s;
    const auto Start = std::chrono::steady_clock::now();
    const TRunResult Result = RunAndCapture(Child({"leave", "4"}), Options);
    const auto Took = std::chrono::steady_clock::now() - Start;
    EXPECT_TRUE(Result.TimedOut);
    EXPECT_EQ(Result.ExitCode, 4u);
    // The pipes broke with the kill: no grace period was waited out.
    EXPECT_LT(Took, Options.TimeLimit + 5s);
}

TEST(RunAndCaptureTest, FailuresAreRaised)
{
    try {
        RunAndCapture(std::vector<std::string>{"/no/such/program-of-cps"});
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& E) {
        EXPECT_NE(E.code().value(), 0);
    }
    std::future<void> Other = std::async(std::launch::async, [] { RunAndCapture(Child({"exit", "0"})); });
    try {
        Other.get();
        ADD_FAILURE() << "no exception";
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), u"RunAndCapture must be called from the main thread");
    }
}

}  // namespace
