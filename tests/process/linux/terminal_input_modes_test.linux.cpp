// The input modes a program sets with its output, as the component reports
// them for the keys an owner sends it: set and reset by their sequences, in
// the line view and on the screen, and all off again at the next run.
#include <gtest/gtest.h>

#include <string>

#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

class TerminalInputModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coTerminal});
        Process.SetOnRead([this](TObject*, const String& S, bool) { Last = StringToUtf8(S); });
        Process.OnTerminate = [this](TObject*, Cardinal) { Ended = true; };
    }
    // Runs sh printing Output, then "done", and waits for its end.
    ::testing::AssertionResult Run(const std::string& Output)
    {
        Ended = false;
        Process.SetCommandLine(Utf8ToString("/bin/sh -c \"printf '" + Output + "done'\""));
        Process.Run();
        return WaitUntil("the child's end", [&] { return Ended; });
    }

    TConsoleProcess Process{nullptr};
    std::string Last;
    bool Ended = false;
};

TEST_F(TerminalInputModes, SequencesSetAndResetEachModeAndARunStartsWithNone)
{
    struct TCase {
        const char* Output;
        TTerminalInputModes Expected;
    };
    const TCase Cases[] = {
        {"", {}},
        {"\\\\033[?1h", {.ApplicationCursorKeys = true}},
        {"\\\\033=", {.ApplicationKeypad = true}},
        {"\\\\033[?2004h", {.BracketedPaste = true}},
        // As an editor starts (terminfo's smkx and the paste mode) and leaves.
        {"\\\\033[?1h\\\\033=\\\\033[?2004h", {true, true, true}},
        {"\\\\033[?1h\\\\033=\\\\033[?2004h\\\\033[?1l\\\\033>\\\\033[?2004l", {}},
        // On the alternate screen, and after it.
        {"\\\\033[?1049h\\\\033[?1h\\\\033=", {true, true, false}},
        {"\\\\033[?1049h\\\\033[?2004h\\\\033[?1049l", {.BracketedPaste = true}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Output);
        ASSERT_TRUE(Run(Case.Output));
        EXPECT_EQ(Process.InputModes(), Case.Expected);
    }
}

}  // namespace
