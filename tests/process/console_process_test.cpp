// The console process component driven through its public API with real
// children (the test child program), pumping messages until the awaited event
// or a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include <platform/Application.h>
#include <platform/Environment.h>
#include <platform/Errors.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::ChildCommandLine;
using testsupport::PumpMessagesFor;
using testsupport::WaitUntil;

using namespace std::chrono_literals;

namespace {


struct TReadLine {
    String Text;
    bool StartsOnNewLine;
};

// A component with recording handlers; the lines as a consumer of OnRead
// would show them (append on true, replace the last on false).
class ConsoleProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process = std::make_unique<TConsoleProcess>(nullptr);
        Process->SetOnRead([this](TObject* Sender, const String& S, bool StartsOnNewLine) {
            EXPECT_EQ(Sender, Process.get());
            Show(Lines, S, StartsOnNewLine);
        });
        Process->SetOnErrorRead([this](TObject*, const String& S, bool StartsOnNewLine) {
            Show(ErrorLines, S, StartsOnNewLine);
        });
        Process->OnTerminate = [this](TObject* Sender, Cardinal ExitCode) {
            EXPECT_EQ(Sender, Process.get());
            ExitCodes.push_back(ExitCode);
        };
    }

    void TearDown() override
    {
        Process.reset();
        Application->OnException = nullptr;
    }

    static void Show(std::vector<String>& Shown, const String& S, bool StartsOnNewLine)
    {
        if (StartsOnNewLine || Shown.empty())
            Shown.push_back(S);
        else
            Shown.back() = S;
    }

    void RunChild(std::initializer_list<String> Args)
    {
        Process->SetCommandLine(ChildCommandLine(std::vector<String>(Args)));
        Process->Run();
    }

    ::testing::AssertionResult WaitForTerminate()
    {
        return WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); });
    }

    std::unique_ptr<TConsoleProcess> Process;
    std::vector<String> Lines;
    std::vector<String> ErrorLines;
    std::vector<Cardinal> ExitCodes;
};

}  // namespace

TEST_F(ConsoleProcessTest, FreshComponentHasItsDefaults)
{
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_TRUE(Process->ApplicationName().empty());
    EXPECT_TRUE(Process->CommandLine().empty());
    EXPECT_EQ(Process->CreationFlags(), TCPSFlags{cfUnicode});
    EXPECT_TRUE(Process->CurrentDirectory().empty());
    EXPECT_EQ(Process->Environment().Count(), 0);
    EXPECT_EQ(Process->Priority(), ppNormal);
    EXPECT_TRUE(Process->WaitForTerminate());
    EXPECT_EQ(Process->ConsoleOptions(), TConsoleOptions{coOwnerData});
    EXPECT_TRUE(Process->StartupInfo().DefaultWindowState());
    EXPECT_EQ(Process->ProcessInfo().hProcess, 0u);
    EXPECT_EQ(Process->ProcessInfo().dwProcessId, 0u);
    EXPECT_FALSE(Process->Write("x"));
    EXPECT_FALSE(Process->WriteLn(""));
    for (auto Operation : std::vector<std::function<void()>>{
             [this] { Process->Terminate(); },
             [this] { Process->TerminateTree(); },
             [this] { Process->CloseApplication(false); },
         }) {
        try {
            Operation();
            ADD_FAILURE() << "no exception";
        } catch (const EComponentError& E) {
            EXPECT_EQ(E.Message(), u"Process is not running");
        }
    }
}

TEST_F(ConsoleProcessTest, RedirectedRunDeliversLinesAndExitCode)
{
    Process->SetConsoleOptions(Process->ConsoleOptions() + TConsoleOptions{coRedirect});
    RunChild({u"lines", u"3", u"6"});
    EXPECT_EQ(Process->State(), psWaiting);
    EXPECT_NE(Process->ProcessInfo().hProcess, 0u);
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_EQ(Process->ProcessInfo().hProcess, 0u);
    EXPECT_NE(Process->ProcessInfo().dwProcessId, 0u);
    // Three lines and the empty placeholder after the last line break.
    EXPECT_EQ(Lines, (std::vector<String>{u"abcde", u"abcde", u"abcde", u""}));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_TRUE(ErrorLines.empty());
    // coOwnerData: the component keeps no lines itself.
    EXPECT_EQ(Process->ConsoleOutput().Count(), 0);
}

TEST_F(ConsoleProcessTest, SharedErrorStreamArrivesAsOutput)
{
    Process->SetConsoleOptions({coRedirect});
    RunChild({u"raw", u"6572720a", u"stderr"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Lines, (std::vector<String>{u"err", u""}));
    EXPECT_TRUE(ErrorLines.empty());
    // Without coOwnerData the reader's list mirrors the lines.
    ASSERT_EQ(Process->ConsoleOutput().Count(), 2);
    EXPECT_EQ(Process->ConsoleOutput()[0], u"err");
}

TEST_F(ConsoleProcessTest, SeparateErrorGetsItsOwnReaderAndOneTerminate)
{
    Process->SetConsoleOptions({coOwnerData, coRedirect, coSeparateError});
    RunChild({u"out", u"both", u"30", u"10"});
    ASSERT_TRUE(WaitForTerminate());
    const String Pattern = u"abcdefghijklmnopqrstuvwxyzabcd";
    ASSERT_FALSE(Lines.empty());
    ASSERT_FALSE(ErrorLines.empty());
    EXPECT_EQ(Lines.back(), Pattern);
    EXPECT_EQ(ErrorLines.back(), Pattern);
    PumpMessagesFor(200ms);
    EXPECT_EQ(ExitCodes.size(), 1u);
}

TEST_F(ConsoleProcessTest, UnwatchedRunIsRunningWithoutHandles)
{
    Process->SetWaitForTerminate(false);
    RunChild({u"exit", u"0"});
    EXPECT_EQ(Process->State(), psRunning);
    EXPECT_EQ(Process->ProcessInfo().hProcess, 0u);
    EXPECT_EQ(Process->ProcessInfo().hThread, 0u);
    const Cardinal FirstId = Process->ProcessInfo().dwProcessId;
    EXPECT_NE(FirstId, 0u);
    EXPECT_FALSE(Process->Write("x"));
    RunChild({u"exit", u"0"});
    EXPECT_EQ(Process->State(), psRunning);
    EXPECT_NE(Process->ProcessInfo().dwProcessId, 0u);
    PumpMessagesFor(200ms);
    EXPECT_TRUE(ExitCodes.empty());
}

TEST_F(ConsoleProcessTest, WatchedRunWithoutRedirectionReportsExitCode)
{
    RunChild({u"exit", u"42"});
    EXPECT_EQ(Process->State(), psWaiting);
    EXPECT_FALSE(Process->Write("x"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{42});
    EXPECT_EQ(Process->State(), psReady);
}

TEST_F(ConsoleProcessTest, RunWhileWatchedRaisesAndLeavesTheRunAlone)
{
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"echo"});
    const os::PROCESS_INFORMATION First = Process->ProcessInfo();
    try {
        Process->Run();
        ADD_FAILURE() << "no exception";
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), u"Cannot perform this operation when process is running");
    }
    try {
        Process->SetWaitForTerminate(false);
        ADD_FAILURE() << "no exception";
    } catch (const EComponentError&) {
    }
    EXPECT_EQ(Process->State(), psWaiting);
    EXPECT_EQ(Process->ProcessInfo().dwProcessId, First.dwProcessId);
    EXPECT_EQ(Process->ProcessInfo().hProcess, First.hProcess);
    // The first child still answers.
    ASSERT_TRUE(Process->WriteLn("ping"));
    ASSERT_TRUE(WaitUntil("the line ping", [this] { return !Lines.empty() && Lines[0] == u"ping"; }));
    Process->Terminate();
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
}

TEST_F(ConsoleProcessTest, StopWaitingAbandonsTheRunAndIgnoresItsLateNotice)
{
    // Handle just the first watched run's end-of-thread callback: its
    // CPS_THREAD_FINISHED is then posted but not yet handled.
    RunChild({u"exit", u"0"});
    ASSERT_TRUE(Application->HandleMessage(std::chrono::steady_clock::now() + testsupport::kWaitLimit));
    Process->StopWaiting();
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_EQ(Process->ProcessInfo().hProcess, 0u);

    // The stale notice must not be counted by the next run.
    RunChild({u"sleep"});
    PumpMessagesFor(300ms);
    EXPECT_EQ(Process->State(), psWaiting);
    EXPECT_TRUE(ExitCodes.empty());

    Process->Terminate();
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
}

TEST_F(ConsoleProcessTest, StopWaitingWhileRedirectedAllowsANewRun)
{
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"wait-stdin", u"3"});
    Process->StopWaiting();
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_FALSE(Process->WriteLn("late"));
    RunChild({u"lines", u"1", u"3"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_EQ(Lines.front(), u"ab");
}

TEST_F(ConsoleProcessTest, WriteLnOfEmptyTextSendsExactlyCrLf)
{
    String Raw;
    Process->SetOnRawRead([&Raw](TObject*, const String& S) { Raw += S; });
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"echo"});
    ASSERT_TRUE(Process->WriteLn(""));
    ASSERT_TRUE(Process->Write("end"));
    ASSERT_TRUE(WaitUntil("five characters", [&Raw] { return Raw.size() >= 5; }));
    EXPECT_EQ(Raw, u"\r\nend");
    EXPECT_TRUE(Process->Write(""));
    Process->Terminate();
    ASSERT_TRUE(WaitForTerminate());
}

TEST_F(ConsoleProcessTest, WriteLnFailsOnceTheChildHasExited)
{
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"exit", u"5"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{5});
    EXPECT_FALSE(Process->WriteLn("dir"));
}

TEST_F(ConsoleProcessTest, EnvironmentBlockReachesTheChild)
{
    TStringList Environment;
    Environment.Add(u"CPS_COMPONENT_TEST=from the block");
    Process->SetEnvironment(Environment);
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"report", u"CPS_COMPONENT_TEST"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), u"env from the block"), Lines.end());
}

TEST_F(ConsoleProcessTest, EmptyEnvironmentEntryRaisesBeforeAnythingIsCreated)
{
    TStringList Environment;
    Environment.Add(u"A=1");
    Environment.Add(u"");
    Process->SetEnvironment(Environment);
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    try {
        RunChild({u"exit", u"0"});
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"String list passed to StringsToMultiSz cannot contain empty strings.");
    }
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_EQ(Process->ProcessInfo().dwProcessId, 0u);
}

TEST_F(ConsoleProcessTest, BlankApplicationNameAndDirectoryMeanNone)
{
    Process->SetApplicationName(u" \t ");
    Process->SetCurrentDirectory(u"  ");
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"report"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), u"argv 1 report"), Lines.end());
}

TEST_F(ConsoleProcessTest, StartFailureRaisesTheOSErrorAndStaysReady)
{
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    Process->SetCommandLine(u"cps-no-such-program-here");
    EXPECT_THROW(Process->Run(), EOSError);
    EXPECT_EQ(Process->State(), psReady);
    EXPECT_EQ(Process->ProcessInfo().hProcess, 0u);
    EXPECT_FALSE(Process->Write("x"));
    // The component is usable again.
    RunChild({u"exit", u"1"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{1});
}

TEST_F(ConsoleProcessTest, RaisingReadHandlerReachesTheExceptionHandlerAndTheRunEnds)
{
    std::vector<String> Handled;
    Application->OnException = [this, &Handled](TObject* Sender, const std::exception& E) {
        EXPECT_EQ(Sender, Process.get());
        Handled.push_back(Utf8ToString(E.what()));
    };
    Process->SetOnRead([](TObject*, const String& S, bool) {
        if (!S.empty())
            throw std::runtime_error("handler failed");
    });
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"lines", u"2", u"4"});
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_FALSE(Handled.empty());
    EXPECT_EQ(Handled.front(), u"handler failed");
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_EQ(Process->State(), psReady);
}

TEST_F(ConsoleProcessTest, AWriteRefusedForAFullQueueIsFollowedByOnInputWrittenAndNothingIsLost)
{
    std::size_t Echoed = 0;
    Process->SetOnRawRead([&Echoed](TObject*, const String& S) { Echoed += S.size(); });
    int Written = 0;
    Process->OnInputWritten = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Process.get());
        ++Written;
    };
    Process->SetConsoleOptions({coOwnerData, coRedirect});
    RunChild({u"echo"});
    // The child echoes what it reads; while nobody takes its output, its
    // output fills, then its input, and then the queue refuses.
    const AnsiString Piece(CPS_BUFFER_SIZE / 2, 'x');
    std::size_t Sent = 0;
    while (Process->Write(Piece)) {
        Sent += Piece.size();
        ASSERT_LT(Sent, std::size_t{64} << 20) << "the queue never refused";
    }
    ASSERT_TRUE(WaitUntil("OnInputWritten", [&] { return Written > 0; }));
    // The queue has gone whole: a write of its size goes in at once.
    ASSERT_TRUE(Process->Write(AnsiString(CPS_BUFFER_SIZE, 'y')));
    Sent += CPS_BUFFER_SIZE;
    ASSERT_TRUE(WaitUntil("every byte echoed", [&] { return Echoed >= Sent; }));
    EXPECT_EQ(Echoed, Sent);
    EXPECT_EQ(Written, 1) << "once for the one refusal, not for the writes that fitted";
    ASSERT_TRUE(Process->EndOfInput());
    ASSERT_TRUE(WaitForTerminate());
}
