// The console window in front of a Linux shell on its terminal, as a person
// uses it: prompts, programs that need a terminal, hidden passwords, the
// terminal's size, and what the shell is told about the window.
#include <unistd.h>

#include <fstream>
#include <string>

#include <QApplication>
#include <QWidget>

#include "InterpreterWindow.h"

using namespace guitest;

namespace {

const String kBash = u"/bin/bash";

// The name of the program that process Id runs, as /proc has it.
std::string CommandName(Cardinal Id)
{
    std::ifstream Comm("/proc/" + std::to_string(Id) + "/comm");
    std::string Name;
    std::getline(Comm, Name);
    return Name;
}

class TerminalWindowTest : public TInterpreterWindowTest {
protected:
    // The line that answers Command, not its echo.
    bool Answered(const String& Answer) const
    {
        const auto L = Lines();
        return std::find(L.begin(), L.end(), Answer) != L.end();
    }
};

TEST_F(TerminalWindowTest, ShellsStartWithTheirPromptAndNoJobControlWarning)
{
    for (const String Shell : {u"/bin/sh", u"/bin/bash"}) {
        ASSERT_TRUE(Start(Shell));
        const auto L = Lines();
        for (const String& Line : L) {
            EXPECT_EQ(Line.find(u"job control"), String::npos) << ::testing::PrintToString(L);
            EXPECT_EQ(Line.find(u"terminal process group"), String::npos) << ::testing::PrintToString(L);
            EXPECT_EQ(Line.find(u"tty"), String::npos) << ::testing::PrintToString(L);
        }
        // The echo of what is sent shows after the prompt, once.
        const String Prompt = L.back();
        Type(u"echo hello");
        ASSERT_TRUE(WaitFor("the answer and a new prompt", [&] {
            const auto Now = Lines();
            return Now.size() >= 3 && Now[Now.size() - 3] == Prompt + u"echo hello" && Now[Now.size() - 2] == u"hello" &&
                   Now.back() == Prompt;
        }));
        Form.reset();
    }
}

TEST_F(TerminalWindowTest, Python3ShowsItsPromptAndEvaluatesEachLine)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(Start(kBash));
    Type(u"python3 -q");
    ASSERT_TRUE(WaitFor("python's prompt", [&] { return Lines().back() == u">>> "; }));
    Type(u"6 * 7");
    ASSERT_TRUE(WaitFor("the result", [&] { return Answered(u"42") && Lines().back() == u">>> "; }));
    Type(u"exit()");
    ASSERT_TRUE(WaitFor("the shell's prompt again", [&] { return Lines().back().ends_with(u"# ") || Lines().back().ends_with(u"$ "); }));
}

TEST_F(TerminalWindowTest, CtrlDOnAnEditWithNothingTypedEndsCatsInputAndTheShellGoesOn)
{
    ASSERT_TRUE(Start(kBash));
    const Cardinal Shell = Form->ConsoleProcess1->ProcessInfo().dwProcessId;
    Type(u"cat");
    ASSERT_TRUE(WaitFor("cat", [&] { return !ChildrenOf(Shell).empty(); }));
    Type(u"meow");
    // The terminal's echo, then cat's copy.
    ASSERT_TRUE(WaitFor("cat's copy", [&] {
        const auto L = Lines();
        return std::count(L.begin(), L.end(), u"meow") == 2;
    }));
    // In an edit with text typed, Ctrl+D is the edit's own: cat still reads.
    TypeText(*Form, u"x");
    PressKey(*Form, 'D', {ssCtrl});
    EXPECT_EQ(Form->Edit1->Text(), u"x");
    PressEnter(*Form);
    ASSERT_TRUE(WaitFor("cat's copy of the next line", [&] {
        const auto L = Lines();
        return std::count(L.begin(), L.end(), u"x") == 2;
    }));
    // The line sent last, kept selected for sending again, is no text typed.
    PressKey(*Form, 'D', {ssCtrl});
    ASSERT_TRUE(WaitFor("cat's end", [&] { return ChildrenOf(Shell).empty(); }));
    EXPECT_EQ(Form->Edit1->Text(), u"x");
    Type(u"echo still $((40 + 2))");
    ASSERT_TRUE(WaitFor("the shell's answer", [&] { return Answered(u"still 42"); }));
}

TEST_F(TerminalWindowTest, WhatIsTypedForAHiddenPromptShowsAsDotsAndIsKeptNowhere)
{
    ASSERT_TRUE(Start(kBash));
    Type(u"read -r -s -p 'Password: ' SECRET; echo; echo \"got ${#SECRET}\"");
    ASSERT_TRUE(WaitFor("the password prompt", [&] { return Lines().back() == u"Password: "; }));
    EXPECT_EQ(Form->Edit1->Text(), u"") << "the command typed before is not part of the secret";
    TypeText(*Form, u"hunter2");
    EXPECT_EQ(FocusedEditDisplay(*Form), String(7, TForm1::kHiddenChar));
    PressEnter(*Form);
    ASSERT_TRUE(WaitFor("the length read", [&] { return Answered(u"got 7"); }));
    EXPECT_EQ(Form->Edit1->Text(), u"") << "the secret does not stay in the edit";
    ASSERT_TRUE(WaitFor("the prompt", [&] { return IsPrompt(Lines().back()); }));
    // Without a prompt of its own: hidden from the first key on, one that
    // the window names no key for too.
    Type(u"read -r -s OTHER; echo \"got ${#OTHER}\"");
    ASSERT_TRUE(WaitFor("the terminal's echo off", [&] { return Form->ConsoleProcess1->Echo() == teOff; }));
    TypeText(*Form, u"#s3");
    EXPECT_EQ(FocusedEditDisplay(*Form), String(3, TForm1::kHiddenChar));
    PressEnter(*Form);
    ASSERT_TRUE(WaitFor("the length read", [&] { return Answered(u"got 3"); }));

    ASSERT_TRUE(WaitFor("the prompt", [&] { return IsPrompt(Lines().back()); }));
    TypeText(*Form, u"x");
    EXPECT_EQ(FocusedEditDisplay(*Form), u"x") << "echo is back";
    const String Text = Form->Memo1->Text();
    EXPECT_EQ(Text.find(u"hunter2"), String::npos) << "the secret is not in the text area";
    EXPECT_EQ(Text.find(u"s3"), String::npos);
    PressKey(*Form, vkEscape);
    for (int I = 0; I < 4; ++I) {
        PressKey(*Form, vkUp);
        EXPECT_NE(Form->Edit1->Text(), u"hunter2") << "nor in the history";
        EXPECT_NE(Form->Edit1->Text(), u"#s3");
    }
}

TEST_F(TerminalWindowTest, TheTerminalsSizeIsTheTextAreasAtStartAndAfterEachResize)
{
    ASSERT_TRUE(Start(kBash));
    const auto SizeLine = [&] {
        const TTextCells Cells = Form->Memo1->VisibleCells();
        const std::string Text = std::to_string(Cells.Rows) + " " + std::to_string(Cells.Columns);
        return String(Text.begin(), Text.end());
    };
    for (const auto& [Width, Height] : {std::pair{726, 455}, std::pair{500, 300}, std::pair{1000, 700}}) {
        ResizeWindow(*Form, Width, Height);
        ASSERT_EQ(Form->Width(), Width);
        Type(u"stty size; tput cols");
        const String Expected = SizeLine();
        const std::string Columns = std::to_string(Form->Memo1->VisibleCells().Columns);
        ASSERT_TRUE(WaitFor("stty's and tput's answer", [&] {
            return Answered(Expected) && Answered(String(Columns.begin(), Columns.end()));
        })) << Width << "x" << Height;
    }
}

TEST_F(TerminalWindowTest, ClearEmptiesTheTextAreaAsClsDoes)
{
    ASSERT_TRUE(Start(kBash));
    Type(u"echo before");
    ASSERT_TRUE(WaitFor("the answer and the prompt", [&] { return Answered(u"before") && IsPrompt(Lines().back()); }));
    const String Prompt = Lines().back();
    Type(u"  clear ");
    ASSERT_TRUE(WaitFor("a prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }));
    Type(u"echo after");
    // One prompt: the line the shell was on when the area was cleared went
    // with the rest.
    ASSERT_TRUE(WaitFor("only the answer", [&] {
        return Lines() == std::vector<String>{Prompt + u"echo after", u"after", Prompt};
    }));
    // A program that clears the screen itself clears the area too.
    Type(u"echo before; printf '\\033[H\\033[2J'; echo after");
    ASSERT_TRUE(WaitFor("what came after the clear", [&] { return Answered(u"after"); }));
    EXPECT_FALSE(Answered(u"before"));
}

TEST_F(TerminalWindowTest, CtrlLettersReachTheProgramInFrontAtOnce)
{
    ASSERT_TRUE(Start(kBash));
    // bash's search of its history: Ctrl+R, then what is typed is looked for.
    Type(u"echo found-$((6 * 7))");
    // Once the shell reads keys itself again (before, the terminal would
    // take Ctrl+R for its own reprint).
    ASSERT_TRUE(WaitFor("the answer and the prompt", [&] {
        return Answered(u"found-42") && IsPrompt(Lines().back()) && Form->ConsoleProcess1->Echo() == teByProgram;
    }));
    PressKey(*Form, vkEscape);
    PressKey(*Form, 'R', {ssCtrl});
    TypeText(*Form, u"found-");
    PressEnter(*Form);
    ASSERT_TRUE(WaitFor("the command found and run again", [&] {
        const auto L = Lines();
        return std::count(L.begin(), L.end(), u"found-42") == 2;
    }));
    // A program reading lines gets the control characters in its line.
    Type(u"cat -v");
    // Until cat runs with the terminal's line editing back on, the shell's
    // line editor may still read the keys itself.
    ASSERT_TRUE(WaitFor("cat reading a line", [&] {
        const auto Children = ChildrenOf(Form->ConsoleProcess1->ProcessInfo().dwProcessId);
        return std::any_of(Children.begin(), Children.end(), [](Cardinal Id) { return CommandName(Id) == "cat"; }) &&
               Form->ConsoleProcess1->Echo() == teOn;
    }));
    PressKey(*Form, vkEscape);
    for (const char Letter : {'X', 'L', 'O', 'T'})
        PressKey(*Form, Letter, {ssCtrl});
    PressEnter(*Form);
    // The terminal's echo, then cat's copy.
    ASSERT_TRUE(WaitFor("cat's copy", [&] {
        const auto L = Lines();
        return std::count_if(L.begin(), L.end(), [](const String& Line) { return Line.ends_with(u"^X^L^O^T"); }) == 2;
    }));
    PressKey(*Form, 'D', {ssCtrl});
}

TEST_F(TerminalWindowTest, TheShellHasAnXtermTerminalAndAPagerThatDoesNotPage)
{
    struct TCase {
        std::optional<String> Pager;
        String Expected;
    };
    const TCase Cases[] = {{std::nullopt, u"xterm-256color cat"}, {u"more", u"xterm-256color more"}};
    for (const TCase& Case : Cases) {
        testsupport::TScopedVariable Pager(u"PAGER", Case.Pager);
        testsupport::TScopedVariable Term(u"TERM", u"linux");
        ASSERT_TRUE(Start(kBash));
        Type(u"echo \"$TERM $PAGER\"");
        ASSERT_TRUE(WaitFor("the shell's answer", [&] { return Answered(Case.Expected); }));
        Form.reset();
    }
}

TEST_F(TerminalWindowTest, NoEscapeSequenceShowsAsText)
{
    ASSERT_TRUE(Start(kBash));
    Type(u"printf '\\033[31mred\\033[0m\\n'; printf 'a\\033]0;title\\007b\\n'");
    ASSERT_TRUE(WaitFor("the coloured word and the line around a title", [&] { return Answered(u"red") && Answered(u"ab"); }));
    const String Text = Form->Memo1->Text();
    EXPECT_EQ(Text.find(u'\x1b'), String::npos);
}

TEST_F(TerminalWindowTest, LineProgramsStayCleanLinesOnTheXtermTerminal)
{
    ASSERT_TRUE(Start(kBash));
    // A prompt as a distribution's start-up file makes it for this TERM: a
    // title, bold colours.
    Type(u"PS1='\\[\\e]0;title\\a\\e[01;32m\\]me\\[\\e[00m\\]:\\[\\e[01;34m\\]\\w\\[\\e[00m\\]\\$ '");
    ASSERT_TRUE(WaitFor("the coloured prompt", [&] { return Lines().back() == u"me:/# " || Lines().back() == u"me:/$ "; }));
    const String Prompt = Lines().back();
    // What terminfo gives line programs for this TERM, and colours of ls.
    const String Colours = u"tput bold; echo bold; tput sgr0; tput setaf 1; echo red; tput sgr0; printf 'ab\\n'; "
                           u"ls --color=always -d /usr /tmp";
    const String Long = u"echo " + String(3 * Form->ConsoleProcess1->TerminalColumns(), u'x');
    for (const String& Command : {Colours, Long}) {
        const auto Before = Lines().size();
        Type(Command);
        ASSERT_TRUE(WaitFor("the answer and the prompt", [&] {
            const auto L = Lines();
            return L.size() > Before + 1 && L.back() == Prompt;
        }));
    }
    const auto L = Lines();
    const auto At = std::find(L.begin(), L.end(), Prompt + Colours);
    ASSERT_NE(At, L.end()) << "the command shows whole after the prompt: " << ::testing::PrintToString(L);
    const std::vector<String> Expected = {Prompt + Colours, u"bold", u"red", u"ab", u"/tmp  /usr",
                                          Prompt + Long, String(3 * Form->ConsoleProcess1->TerminalColumns(), u'x'),
                                          Prompt};
    EXPECT_EQ(std::vector<String>(At, L.end()), Expected);
    EXPECT_EQ(Form->Memo1->Text().find(u'\x1b'), String::npos);
}

}  // namespace
