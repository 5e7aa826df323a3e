// Terminal mode on Windows: cmd.exe and the test child on the system's pseudo
// console (Wine has one too), its end, input, interrupt and end of input.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

class ConsoleProcessTerminalWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coTerminal});
        Process.SetOnRawRead([this](TObject*, const String& S) { Raw += StringToUtf8(S); });
        Process.OnTerminate = [this](TObject*, Cardinal Code) { ExitCodes.push_back(Code); };
    }
    ::testing::AssertionResult WaitForText(const std::string& Text)
    {
        auto Result = WaitUntil("\"" + Text + "\"", [&] { return Raw.find(Text) != std::string::npos; });
        if (!Result)
            Result << "\n" << Raw;
        return Result;
    }
    ::testing::AssertionResult WaitForTerminate()
    {
        auto Result = WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); });
        if (!Result)
            Result << "\n" << Raw;
        return Result;
    }

    TConsoleProcess Process{nullptr};
    std::string Raw;
    std::vector<Cardinal> ExitCodes;
};

TEST_F(ConsoleProcessTerminalWin32, CmdOnThePseudoConsoleEndsTheRunWithItsExitCode)
{
    // The pseudo console outlives its programs: the run ends because it is
    // closed once cmd has ended. (Wine gives a program on a pseudo console
    // no standard handles, so cmd's own output does not show there.)
    Process.SetCommandLine(u"cmd.exe /c exit 3");
    Process.Run();
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{3});
    EXPECT_EQ(Process.Echo(), teUnknown);
}

TEST_F(ConsoleProcessTerminalWin32, AConsoleProgramTalksThroughThePseudoConsole)
{
    // The test child opens its console by name: Wine gives a child on a
    // pseudo console no standard handles of it.
    Process.SetCommandLine(testsupport::ChildCommandLine({u"console"}));
    Process.Run();
    ASSERT_TRUE(WaitForText("console-ready"));
    ASSERT_TRUE(Process.WriteLn("first-line"));
    ASSERT_TRUE(WaitForText("got:first-line"));
    // It ends at the end of its input only. (What it writes just before it
    // ends may not get through: Wine's pseudo console drops its last output
    // when it is closed right after its program has ended.)
    ASSERT_TRUE(Process.EndOfInput());
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
}

TEST_F(ConsoleProcessTerminalWin32, WriteLnTakesLinesUpToTheLimitWhole)
{
    Process.SetCommandLine(testsupport::ChildCommandLine({u"console", u"lengths"}));
    Process.Run();
    ASSERT_TRUE(WaitForText("console-ready"));
    const Cardinal Limit = TConsoleProcess::kTerminalLineLimit;
    // A line waits for room in the queue, all or nothing.
    for (const Cardinal Length : {Limit, Limit - 1})
        ASSERT_TRUE(WaitUntil("room for a line", [&] { return Process.WriteLn(AnsiString(Length, 'a')); })) << Length;
    EXPECT_FALSE(Process.WriteLn(AnsiString(Limit + 1, 'a')));
    ASSERT_TRUE(WaitForText("got " + std::to_string(Limit) + " bytes"));
    ASSERT_TRUE(WaitForText("got " + std::to_string(Limit - 1) + " bytes"));
    ASSERT_TRUE(Process.EndOfInput());
    ASSERT_TRUE(WaitForTerminate());
}

TEST_F(ConsoleProcessTerminalWin32, InterruptGivesTheConsoleProgramCtrlC)
{
    Process.SetCommandLine(testsupport::ChildCommandLine({u"console"}));
    Process.Run();
    ASSERT_TRUE(WaitForText("console-ready"));
    // The console echoes a key only once a read has taken it: the echo shows
    // that the child's line read is under way. Wine drops a Ctrl+C that
    // reaches its pseudo console just as the program enters its read (the
    // read goes on and the program too); from then on it is never lost.
    const std::size_t Ready = Raw.find("console-ready") + std::string("console-ready").size();
    ASSERT_TRUE(Process.Write("x"));
    ASSERT_TRUE(WaitUntil("the echo of x", [&] { return Raw.find('x', Ready) != std::string::npos; })) << Raw;
    ASSERT_TRUE(Process.Interrupt());
    // Ctrl+C ends the console read (it is no character of the line, and the
    // unfinished line is dropped), and nothing else could: Windows' default
    // handler then ends the program (STATUS_CONTROL_C_EXIT), where Wine lets
    // it go on to its end.
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_TRUE(ExitCodes.front() == 0xC000013A || ExitCodes.front() == 0) << ExitCodes.front() << Raw;
    EXPECT_EQ(Raw.find("got:"), std::string::npos) << Raw;
}

TEST_F(ConsoleProcessTerminalWin32, PipeModeInterruptsAChildWithAConsoleOfItsOwn)
{
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCreationFlags(Process.CreationFlags() + TCPSFlags{cfNewConsole});
    Process.SetCommandLine(testsupport::ChildCommandLine({u"echo"}));
    // This program joins the child's console for the moment: it must have
    // none of its own then, as a window program has none.
    FreeConsole();
    Process.Run();
    ASSERT_TRUE(Process.Write("x\n"));
    ASSERT_TRUE(WaitForText("x\n"));  // the child runs, its console is there
    // Its input stays open: only the interrupt can end it. Windows' default
    // handler does (STATUS_CONTROL_C_EXIT); Wine ends its read instead.
    ASSERT_TRUE(Process.Interrupt());
    ASSERT_TRUE(WaitForTerminate());
    EXPECT_TRUE(ExitCodes.front() == 0xC000013A || ExitCodes.front() == 0) << ExitCodes.front();
}

}  // namespace
