// The console window as a person uses it: the real form in front of the
// system's own interpreter, with real key presses.
#include <algorithm>

#include <platform/Interpreter.h>

#include "InterpreterWindow.h"
#include "support/ProcessIds.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

using namespace guitest;

namespace {

class EndToEndTest : public TInterpreterWindowTest, public ::testing::WithParamInterface<String> {
protected:
    // Whether the interpreter has answered with a line that ends with Text
    // (the answer follows the prompt where the interpreter does not echo),
    // not the echo of the command that asked for it.
    bool Answered(const String& Text) const
    {
        const auto L = Lines();
        return std::any_of(L.begin(), L.end(), [&](const String& Line) {
            return Line.ends_with(Text) && Line.find(u"echo") == String::npos;
        });
    }
};

TEST_P(EndToEndTest, EchoHelloShowsHelloAndANewPrompt)
{
    ASSERT_TRUE(Start(GetParam()));
    const String Prompt = Lines().back();
    const std::size_t Before = Lines().size();

    ASSERT_EQ(Form->ActiveControl(), Form->Edit1);
    Form->Edit1->SetText(String());
    TypeText(*Form, u"echo hello");
    PressEnter(*Form);

    // hello on a line of its own (or right after the prompt, for an
    // interpreter that does not echo the command), then the prompt again.
    ASSERT_TRUE(WaitFor("hello and a new prompt", [&] {
        const auto L = Lines();
        const auto Hello = std::find_if(L.begin() + static_cast<std::ptrdiff_t>(Before) - 1, L.end(),
                                        [&](const String& Line) { return Line == u"hello" || Line == Prompt + u"hello"; });
        return Hello != L.end() && Hello + 1 != L.end() && L.back() == Prompt;
    }));
    EXPECT_EQ(Form->Edit1->Text(), u"echo hello");
}

TEST_P(EndToEndTest, ExitShowsTheInterpretersEndAndALaterCommandIsNotSent)
{
    ASSERT_TRUE(Start(GetParam()));
    Type(u"exit 3");
    const String Ended = TForm1::SInterpreterEnded + u"3";
    ASSERT_TRUE(WaitFor("the notice of the interpreter's end", [&] { return Lines().back() == Ended; }));
    Type(u"echo late");
    const auto L = Lines();
    EXPECT_EQ(L.back(), TForm1::SNotSentEnded);
    EXPECT_EQ(std::count(L.begin(), L.end(), Ended), 1);
}

TEST_P(EndToEndTest, ClosingTheWindowEndsTheInterpreterAndEverythingItRuns)
{
    ASSERT_TRUE(Start(GetParam()));
    // A program in front with children of its own: the test child's tree,
    // whose members print "pid ROLE PID PARENT" and then wait to be killed.
    Type(testsupport::ChildCommandLine({u"tree"}));
    ASSERT_TRUE(WaitFor("the tree's members", [&] {
        const auto L = Lines();
        return std::find(L.begin(), L.end(), u"ready") != L.end();
    }));
    std::vector<testsupport::TProcessById> Processes;
    Processes.emplace_back(Form->ConsoleProcess1->ProcessInfo().dwProcessId);
    for (const String& Line : Lines()) {
        // The root's line may follow the prompt.
        const auto At = Line.find(u"pid ");
        if (At == String::npos)
            continue;
        const std::string Text(Line.begin() + static_cast<std::ptrdiff_t>(At), Line.end());
        const auto Id = std::stoul(Text.substr(Text.find(' ', 4) + 1));
        Processes.emplace_back(static_cast<Cardinal>(Id));
    }
    ASSERT_EQ(Processes.size(), 5u) << ::testing::PrintToString(Lines());
    for (const auto& Process : Processes)
        ASSERT_TRUE(Process.Opened()) << Process.Id();

    Form.reset();
    for (const auto& Process : Processes) {
        EXPECT_TRUE(Process.WaitForEnd()) << "process " << Process.Id() << " outlived the window";
        Process.Kill();
    }
}

TEST_P(EndToEndTest, TheEndOfInputKeysEndTheProgramInFrontAndTheInterpreterGoesOn)
{
    ASSERT_TRUE(Start(GetParam()));
    // A program that reads lines until the end of its input; a person types
    // once it is there.
    Type(testsupport::ChildCommandLine({u"read-lines"}));
    ASSERT_TRUE(WaitFor("the program", [&] { return Shows(u"reading lines"); }));
    Type(u"abc");
    ASSERT_TRUE(WaitFor("the line read", [&] { return Shows(u"line: abc"); }));
    PressKey(*Form, vkEscape);
    if (os::InterpreterEndOfInputKey() == os::ekCtrlD) {
        PressKey(*Form, 'D', {ssCtrl});
    } else {
        PressKey(*Form, 'Z', {ssCtrl});
        EXPECT_EQ(Form->Edit1->Text(), TForm1::SEndOfInputMark);
        PressEnter(*Form);
    }
    ASSERT_TRUE(WaitFor("the end of the program's input", [&] { return Shows(u"end of input after 1 lines"); }));
    Type(u"echo still here");
    ASSERT_TRUE(WaitFor("the interpreter's answer", [&] { return Answered(u"still here"); }));
    EXPECT_EQ(Form->ConsoleProcess1->State(), psWaiting);
}

TEST_P(EndToEndTest, CtrlCInterruptsTheProgramInFrontAndTheInterpreterGoesOn)
{
    // A console of the window's own would keep it from reaching the
    // interpreter's (the window program has none).
    DropConsole();
    ASSERT_TRUE(Start(GetParam()));
    // The program runs once the interpreter has a child it did not have at
    // its prompt (a console of its own may be one), and is on its console.
    const Cardinal InterpreterId = Form->ConsoleProcess1->ProcessInfo().dwProcessId;
    const auto Before = ChildrenOf(InterpreterId);
    const TLongRunning Long = LongRunningCommand();
    Type(Long.Command);
    ASSERT_TRUE(WaitFor("the program", [&] {
        return ChildrenOf(InterpreterId).size() > Before.size() && ProgramOnTheConsole(InterpreterId);
    }));
    const std::size_t Running = Lines().size();
    PressKey(*Form, vkEscape);
    PressKey(*Form, 'C', {ssCtrl});
    if (InterpreterEndsWithCtrlC()) {
        ASSERT_TRUE(WaitFor("the interpreter's end", [&] { return Lines().back().starts_with(TForm1::SInterpreterEnded); }));
        return;
    }
    ASSERT_TRUE(WaitFor("the prompt after the interrupt", [&] {
        const auto L = Lines();
        return L.size() > Running && IsPrompt(L.back());
    }));
    Type(u"echo still here");
    ASSERT_TRUE(WaitFor("the interpreter's answer", [&] { return Answered(u"still here"); }));
    const auto L = Lines();
    if (!Long.AfterIt.empty()) {
        EXPECT_EQ(std::find(L.begin(), L.end(), Long.AfterIt), L.end()) << "the whole command line was interrupted";
    }
    EXPECT_EQ(std::find(L.begin(), L.end(), TForm1::SCannotInterrupt), L.end());
}

INSTANTIATE_TEST_SUITE_P(SystemInterpreters, EndToEndTest, ::testing::ValuesIn(SystemInterpreters()),
                         [](const auto& Info) {
                             std::string Name;
                             for (char16_t C : Info.param)
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? static_cast<char>(C) : '_';
                             return Name;
                         });

}  // namespace
