// Terminal mode on Linux with the system's own programs: the child on a pty
// of its own (session, controlling terminal, TERM, size), the end of its
// output and of its session, a run abandoned, interrupt, end of input, echo,
// and the lines it is sent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/ProcessResources.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::OwnHandleCount;
using testsupport::OwnThreadCount;
using testsupport::TProcessById;
using testsupport::WaitUntil;

namespace {

class ConsoleProcessTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coTerminal});
        Process.SetOnRead([this](TObject*, const String& S, bool StartsOnNewLine) {
            if (StartsOnNewLine || Lines.empty())
                Lines.push_back(StringToUtf8(S));
            else
                Lines.back() = StringToUtf8(S);
        });
        Process.OnTerminate = [this](TObject*, Cardinal Code) { ExitCodes.push_back(Code); };
    }
    void TearDown() override { Application->OnException = nullptr; }

    void Start(const std::string& CommandLine)
    {
        Process.SetCommandLine(Utf8ToString(CommandLine));
        Process.Run();
    }
    // Lines that are Text, or end with it behind a shell's prompt: input
    // written before the shell prompts is echoed at once by the terminal, so
    // the prompt then stands in front of the next output.
    std::size_t Count(const std::string& Text) const
    {
        return std::count_if(Lines.begin(), Lines.end(), [&](const std::string& Line) {
            return Line == Text || (Line.size() > Text.size() + 1 && Line.ends_with(" " + Text) &&
                                    Line.find_first_of("#$", Line.size() - Text.size() - 2) == Line.size() - Text.size() - 2);
        });
    }
    ::testing::AssertionResult WaitForLine(const std::string& Text, std::size_t Times = 1)
    {
        ::testing::AssertionResult Result =
            WaitUntil("the line \"" + Text + "\"", [&] { return Count(Text) >= Times; });
        if (!Result)
            Result << "\n" << Joined();
        return Result;
    }
    ::testing::AssertionResult WaitForTerminate()
    {
        return WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); });
    }
    std::vector<std::string>::const_iterator JobLine() const
    {
        return std::find_if(Lines.begin(), Lines.end(), [](const std::string& Line) {
            const auto At = Line.rfind("job-");
            return At != std::string::npos && At + 4 < Line.size() && std::isdigit(static_cast<unsigned char>(Line[At + 4]));
        });
    }
    std::string Joined() const
    {
        std::string All;
        for (const std::string& Line : Lines)
            All += Line + "\n";
        return All;
    }

    TConsoleProcess Process{nullptr};
    std::vector<std::string> Lines;
    std::vector<Cardinal> ExitCodes;
};

TEST_F(ConsoleProcessTerminal, ChildLeadsASessionOnAControllingTerminalWithTheDefaults)
{
    // /dev/tty opens only for a process with a controlling terminal; the
    // session id is the shell's own pid when it leads the session.
    Start("sh -c 'test -t 0 && test -t 1 && test -t 2 && echo all-tty; exec 3</dev/tty && echo ctty; "
          "test \"$(ps -o sid= -p $$ | tr -d \" \")\" = $$ && echo leader; echo TERM=$TERM; stty size; "
          "echo to-stderr >&2; exit 3'");
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{3});
    EXPECT_EQ(Lines, (std::vector<std::string>{"all-tty", "ctty", "leader", "TERM=dumb", "24 80", "to-stderr", ""}))
        << Joined();
    EXPECT_EQ(Process.Echo(), teUnknown);  // no terminal after the run
}

TEST_F(ConsoleProcessTerminal, TermComesFromThePropertyUnlessTheEnvironmentNamesOne)
{
    struct TCase {
        std::vector<String> Environment;
        String TerminalType;
        std::string Expected;
    };
    const String Path = u"PATH=" + Utf8ToString(getenv("PATH"));
    const std::vector<TCase> Cases{
        {{}, u"dumb", "TERM=dumb"},
        {{}, u"vt100", "TERM=vt100"},
        {{Path, u"TERM=xterm"}, u"dumb", "TERM=xterm"},
        {{Path}, u"dumb", "TERM=dumb"},
        {{Path}, u"", "TERM="},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.TerminalType) + " " + std::to_string(Case.Environment.size()));
        Lines.clear();
        ExitCodes.clear();
        Process.Environment().Clear();
        for (const String& Entry : Case.Environment)
            Process.Environment().Add(Entry);
        Process.SetTerminalType(Case.TerminalType);
        Start("sh -c 'echo TERM=$TERM'");
        ASSERT_TRUE(WaitForTerminate());
        EXPECT_EQ(Lines.front(), Case.Expected);
    }
}

TEST_F(ConsoleProcessTerminal, OutputArrivesWholeUpToTheEndOfTheChild)
{
    // The terminal hangs up when the child (its session's leader) ends: what
    // the child wrote just before still arrives, to the last byte.
    Start("sh -c 'seq 1 20000; printf last; exit 5'");
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{5});
    ASSERT_EQ(Lines.size(), 20001u) << Lines.back();
    for (std::size_t I = 0; I < 20000; ++I)
        ASSERT_EQ(Lines[I], std::to_string(I + 1));
    EXPECT_EQ(Lines[20000], "last");
}

TEST_F(ConsoleProcessTerminal, AnIsattyCheckingProgramWritesLineByLineWhileItRuns)
{
    // Over a pipe the interpreter would hold its output back until it ends.
    Start("python3 -c \"import sys, time\nprint('first')\nsys.stdin.readline()\nprint('second')\"");
    ASSERT_TRUE(WaitForLine("first"));
    EXPECT_TRUE(ExitCodes.empty());
    ASSERT_TRUE(Process.WriteLn("go"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Count("second"), 1u) << Joined();
}

TEST_F(ConsoleProcessTerminal, WriteLnSendsCarriageReturnAndRefusesLinesBeyondTheLimit)
{
    // Without ICRNL the terminal passes the line end on as it came.
    Start("sh -c 'stty -icanon -icrnl -echo; echo ready; head -c 3 | od -An -tx1 | tr -d \" \"'");
    ASSERT_TRUE(WaitForLine("ready"));
    EXPECT_FALSE(Process.WriteLn(AnsiString(TConsoleProcess::kTerminalLineLimit + 1, 'a')));
    ASSERT_TRUE(Process.WriteLn("ab"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Count("61620d"), 1u) << Joined();
}

TEST_F(ConsoleProcessTerminal, WriteLnTakesLinesUpToTheLimitWhole)
{
    // The terminal's line mode keeps such a line whole; each is read as one.
    Start("sh -c 'stty -echo; echo ready; while read -r x; do echo got-${#x}-$(printf %s \"$x\" | tr -d a); done'");
    ASSERT_TRUE(WaitForLine("ready"));
    const Cardinal Limit = TConsoleProcess::kTerminalLineLimit;
    // A line waits for room in the queue, all or nothing.
    for (const Cardinal Length : {Limit, Limit - 1, Limit})
        ASSERT_TRUE(WaitUntil("room for a line", [&] { return Process.WriteLn(AnsiString(Length, 'a')); })) << Length;
    ASSERT_TRUE(WaitForLine("got-" + std::to_string(Limit) + "-", 2)) << Joined();
    EXPECT_EQ(Count("got-" + std::to_string(Limit - 1) + "-"), 1u) << Joined();
    ASSERT_TRUE(Process.EndOfInput());
    ASSERT_TRUE(WaitForTerminate());
}

TEST_F(ConsoleProcessTerminal, AnAbandonedRunHangsTheTerminalOfAnIdleShellUp)
{
    // bash at its prompt writes nothing and waits for input: the read of its
    // terminal has to be woken, and the terminal closed, for the shell to
    // get its SIGHUP and end.
    const auto RunOnce = [&](bool Destroy) -> ::testing::AssertionResult {
        auto Owned = std::make_unique<TConsoleProcess>(nullptr);
        TConsoleProcess& P = Destroy ? *Owned : Process;
        P.SetConsoleOptions({coOwnerData, coTerminal});
        bool Ready = false;
        P.SetOnRead([&](TObject*, const String& S, bool) { Ready = Ready || StringToUtf8(S).ends_with("ready-42"); });
        P.SetCommandLine(u"bash --norc --noprofile -i");
        P.Run();
        TProcessById Shell(P.ProcessInfo().dwProcessId);
        if (!P.WriteLn("echo ready-$((6*7))"))
            return ::testing::AssertionFailure() << "the command was not queued";
        if (auto Result = WaitUntil("the shell's answer", [&] { return Ready; }); !Result)
            return Result;
        if (Destroy)
            Owned.reset();
        else
            P.StopWaiting();
        // The workers are freed by the main thread's loop.
        return WaitUntil("the shell's end", [&] { return Shell.Ended(); });
    };
    ASSERT_TRUE(RunOnce(false));
    ASSERT_TRUE(RunOnce(true));
    const std::size_t BaseThreads = OwnThreadCount();
    const std::size_t BaseHandles = OwnHandleCount();
    for (int Run = 0; Run < 20; ++Run)
        ASSERT_TRUE(RunOnce(Run % 2 == 1)) << "run " << Run;
    EXPECT_TRUE(WaitUntil("the threads of the runs to end", [&] { return OwnThreadCount() <= BaseThreads; }))
        << BaseThreads << " -> " << OwnThreadCount();
    EXPECT_TRUE(WaitUntil("the descriptors of the runs closed", [&] { return OwnHandleCount() <= BaseHandles; }))
        << BaseHandles << " -> " << OwnHandleCount();
}

TEST_F(ConsoleProcessTerminal, TheRunEndsWithTheSessionsLeaderNotWithTheJobsItLeft)
{
    // The job keeps the terminal's side open and writes on; the shell ends
    // at once. The run ends with it, after the shell's last output.
    Start("bash --norc --noprofile -i");
    ASSERT_TRUE(Process.WriteLn("(while :; do echo tick; sleep 0.2; done) & echo job-$!"));
    ASSERT_TRUE(WaitUntil("the job's id", [&] { return JobLine() != Lines.end(); })) << Joined();
    const std::string Line = *JobLine();
    TProcessById Job(static_cast<Cardinal>(std::stoul(Line.substr(Line.rfind("job-") + 4))));
    ASSERT_TRUE(WaitForLine("tick"));
    ASSERT_TRUE(Process.WriteLn("echo before-$((6*7)); exit 5"));
    std::size_t LinesAtTheEnd = 0;
    Process.OnTerminate = [&](TObject*, Cardinal Code) {
        ExitCodes.push_back(Code);
        LinesAtTheEnd = Lines.size();
    };
    const bool Ended = WaitForTerminate();
    // The job ticks on meanwhile; nothing of it arrives after the end.
    if (Ended)
        testsupport::PumpMessagesFor(std::chrono::milliseconds(600));
    const bool JobRan = !Job.Ended();
    Job.Kill();
    ASSERT_TRUE(Ended) << Joined();
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{5});
    EXPECT_EQ(Count("before-42"), 1u) << Joined();
    EXPECT_EQ(Lines.size(), LinesAtTheEnd) << Joined();
    EXPECT_EQ(Process.State(), psReady);
    EXPECT_TRUE(JobRan) << "the job was not left running: the test shows nothing";
}

TEST_F(ConsoleProcessTerminal, InterruptEndsTheForegroundProgramAndTheShellGoesOn)
{
    Start("sh -i");
    // The program itself says when it runs: the shell has made it the
    // terminal's foreground group by then.
    ASSERT_TRUE(Process.WriteLn("sh -c 'echo started; exec sleep 100'"));
    ASSERT_TRUE(WaitForLine("started"));
    ASSERT_TRUE(Process.Interrupt());
    ASSERT_TRUE(Process.WriteLn("echo after-$((6*7))"));
    ASSERT_TRUE(WaitForLine("after-42")) << Joined();
    ASSERT_TRUE(Process.WriteLn("exit 4"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{4});
}

TEST_F(ConsoleProcessTerminal, EndOfInputEndsCatAndTheShellGoesOn)
{
    Start("sh -i");
    ASSERT_TRUE(Process.WriteLn("cat; echo cat-$((6*7))"));
    ASSERT_TRUE(Process.WriteLn("typed"));
    ASSERT_TRUE(WaitForLine("typed", 2));  // the echo and cat's copy
    ASSERT_TRUE(Process.EndOfInput());
    ASSERT_TRUE(WaitForLine("cat-42"));
    ASSERT_TRUE(Process.WriteLn("exit 6"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{6});
}

TEST_F(ConsoleProcessTerminal, TheChildSeesTheSizeSetBeforeAndWhileItRuns)
{
    Process.SetTerminalSize(100, 30);
    Start("sh -i");
    ASSERT_TRUE(Process.WriteLn("echo size $(stty size)"));
    ASSERT_TRUE(WaitForLine("size 30 100"));
    Process.SetTerminalSize(132, 43);
    EXPECT_EQ(Process.TerminalColumns(), 132u);
    EXPECT_EQ(Process.TerminalRows(), 43u);
    ASSERT_TRUE(Process.WriteLn("echo size $(stty size)"));
    ASSERT_TRUE(WaitForLine("size 43 132"));
    ASSERT_TRUE(Process.WriteLn("exit"));
    ASSERT_TRUE(WaitForTerminate());
}

TEST_F(ConsoleProcessTerminal, EchoGoesOffWhileBashReadsASecret)
{
    // With line editing bash echoes the line itself at its prompt; without,
    // the terminal does. Either way the secret is read with echo off.
    for (const bool Editing : {true, false}) {
        SCOPED_TRACE(Editing);
        Lines.clear();
        ExitCodes.clear();
        const TTerminalEcho AtPrompt = Editing ? teByProgram : teOn;
        Start(Editing ? "bash --norc --noprofile -i" : "bash --norc --noprofile --noediting -i");
        ASSERT_TRUE(Process.WriteLn("echo ready-$((6*7))"));
        ASSERT_TRUE(WaitForLine("ready-42"));
        ASSERT_TRUE(WaitUntil("echo at the prompt", [&] { return Process.Echo() == AtPrompt; }));
        ASSERT_TRUE(Process.WriteLn("read -s x; echo got-${#x}"));
        ASSERT_TRUE(WaitUntil("echo off", [&] { return Process.Echo() == teOff; }));
        ASSERT_TRUE(Process.WriteLn("sesame"));
        ASSERT_TRUE(WaitForLine("got-6"));
        ASSERT_TRUE(WaitUntil("echo at the prompt again", [&] { return Process.Echo() == AtPrompt; }));
        ASSERT_TRUE(Process.WriteLn("exit"));
        ASSERT_TRUE(WaitForTerminate());
        EXPECT_EQ(Joined().find("sesame"), std::string::npos) << Joined();
    }
}

TEST_F(ConsoleProcessTerminal, InteractiveBashStartsWithoutAJobControlWarning)
{
    Start("bash --norc --noprofile -i");
    ASSERT_TRUE(Process.WriteLn("echo ready-$((6*7))"));
    ASSERT_TRUE(WaitForLine("ready-42"));
    ASSERT_TRUE(Process.WriteLn("exit"));
    ASSERT_TRUE(WaitForTerminate());
    const std::string All = Joined();
    EXPECT_EQ(All.find("job control"), std::string::npos) << All;
    EXPECT_EQ(All.find("terminal process group"), std::string::npos) << All;
}

TEST_F(ConsoleProcessTerminal, PythonShowsItsPromptAndEvaluatesALine)
{
    struct stat Info;
    if (stat("/usr/bin/python3", &Info) != 0)
        GTEST_SKIP() << "no python3";
    Start("/usr/bin/python3 -i -q");
    ASSERT_TRUE(WaitUntil("the >>> prompt", [&] { return !Lines.empty() && Lines.back().rfind(">>>", 0) == 0; }));
    ASSERT_TRUE(Process.WriteLn("6*7"));
    ASSERT_TRUE(WaitForLine("42"));
    ASSERT_TRUE(Process.WriteLn("exit(9)"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{9});
}

TEST_F(ConsoleProcessTerminal, EscapeSequencesNeverShowAndALineTerminalsEditsApply)
{
    std::vector<std::string> Titles;
    int Clears = 0;
    Process.SetConsoleOptions({coTerminal});  // ConsoleOutput kept
    Process.SetOnTitle([&](TObject* Sender, const String& Title) {
        EXPECT_EQ(Sender, &Process);
        Titles.push_back(StringToUtf8(Title));
    });
    Process.SetOnClear([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Process);
        EXPECT_EQ(Process.ConsoleOutput().Count(), 0);  // emptied first
        Lines.clear();
        ++Clears;
    });
    int Bells = 0;
    Process.SetOnBell([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Process);
        ++Bells;
    });
    Start("sh -c 'echo gone; printf \"\\033[H\\033[2J\\033[3J\"; printf \"\\033[31mred\\033[0m\\a\\n\"; "
          "printf \"abc\\r\\033[Kxy\\n\"; printf \"\\033]0;my title\\007\"; printf \"100%%\\b\\b\\b\\b\\303\\251t\\303\\251\\n\"; "
          "printf \"cut\\033[\"'");
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Clears, 1);
    EXPECT_EQ(Bells, 1);
    EXPECT_EQ(Titles, std::vector<std::string>{"my title"});
    const std::vector<std::string> Expected{"red", "xy", "\xc3\xa9t\xc3\xa9%", "cut"};
    EXPECT_EQ(Lines, Expected) << Joined();
    ASSERT_EQ(Process.ConsoleOutput().Count(), 4);
    for (Integer I = 0; I < 4; ++I)
        EXPECT_EQ(StringToUtf8(Process.ConsoleOutput().Get(I)), Expected[static_cast<std::size_t>(I)]);
}

TEST_F(ConsoleProcessTerminal, PipeModeInterruptsAChildThatLeadsAGroupAndEndsInputByClosingIt)
{
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    EXPECT_FALSE(Process.Interrupt());  // nothing runs
    EXPECT_FALSE(Process.EndOfInput());
    // In this program's own group it cannot be interrupted alone.
    Start("sleep 100");
    EXPECT_FALSE(Process.Interrupt());
    Process.Terminate();
    ASSERT_TRUE(WaitForTerminate());
    ExitCodes.clear();

    Process.SetCreationFlags(Process.CreationFlags() + TCPSFlags{cfNewProcGroup});
    Start("sleep 100");
    ASSERT_TRUE(Process.Interrupt());
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{128 + 2});
    ExitCodes.clear();

    Start("sh -c 'cat; echo cat-ended'");
    ASSERT_TRUE(Process.Write("piped\n"));
    ASSERT_TRUE(WaitForLine("piped"));
    ASSERT_TRUE(Process.EndOfInput());
    EXPECT_FALSE(Process.EndOfInput());
    EXPECT_FALSE(Process.Write("late"));
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Count("cat-ended"), 1u);
    EXPECT_EQ(Process.Echo(), teUnknown);
}

TEST_F(ConsoleProcessTerminal, PipeModeIsUnchanged)
{
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Start("sh -c 'test -t 0 || echo no-tty; printf \"\\033[31mred\\n\"'");
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(Lines, (std::vector<std::string>{"no-tty", "\033[31mred", ""}));
}

}  // namespace
