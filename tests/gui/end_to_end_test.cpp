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

class EndToEndTest : public TGuiTest, public ::testing::WithParamInterface<String> {};

TEST_P(EndToEndTest, EchoHelloShowsHelloAndANewPrompt)
{
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), GetParam());
    TForm1 Form(nullptr);
    Form.Show();
    const auto Lines = [&] { return LinesOf(*Form.Memo1); };
    ASSERT_TRUE(WaitUntil("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }))
        << "no prompt; last lines: " << ::testing::PrintToString(Lines());
    const String Prompt = Lines().back();
    const std::size_t Before = Lines().size();

    ASSERT_EQ(Form.ActiveControl(), Form.Edit1);
    Form.Edit1->SetText(String());
    TypeText(Form, u"echo hello");
    PressEnter(Form);

    // hello on a line of its own (or right after the prompt, for an
    // interpreter that does not echo the command), then the prompt again.
    ASSERT_TRUE(WaitUntil(
        "hello and a new prompt",
        [&] {
            const auto L = Lines();
            const auto Hello = std::find_if(L.begin() + static_cast<std::ptrdiff_t>(Before) - 1, L.end(),
                                            [&](const String& Line) { return Line == u"hello" || Line == Prompt + u"hello"; });
            return Hello != L.end() && Hello + 1 != L.end() && L.back() == Prompt;
        }))
        << ::testing::PrintToString(Lines());
    EXPECT_EQ(Form.Edit1->Text(), u"echo hello");
}

TEST_P(EndToEndTest, ExitShowsTheInterpretersEndAndALaterCommandIsNotSent)
{
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), GetParam());
    TForm1 Form(nullptr);
    Form.Show();
    const auto Lines = [&] { return LinesOf(*Form.Memo1); };
    ASSERT_TRUE(WaitUntil("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }))
        << ::testing::PrintToString(Lines());
    Type(Form, u"exit 3");
    const String Ended = TForm1::SInterpreterEnded + u"3";
    ASSERT_TRUE(WaitUntil("the notice of the interpreter's end", [&] { return Lines().back() == Ended; }))
        << ::testing::PrintToString(Lines());
    Type(Form, u"echo late");
    const auto L = Lines();
    EXPECT_EQ(L.back(), TForm1::SNotSentEnded);
    EXPECT_EQ(std::count(L.begin(), L.end(), Ended), 1);
}

TEST_P(EndToEndTest, ClosingTheWindowEndsTheInterpreterAndEverythingItRuns)
{
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), GetParam());
    auto Form = std::make_unique<TForm1>(nullptr);
    Form->Show();
    const auto Lines = [&] { return LinesOf(*Form->Memo1); };
    ASSERT_TRUE(WaitUntil("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }))
        << ::testing::PrintToString(Lines());
    // A program in front with children of its own: the test child's tree,
    // whose members print "pid ROLE PID PARENT" and then wait to be killed.
    Type(*Form, testsupport::ChildCommandLine({u"tree"}));
    ASSERT_TRUE(WaitUntil("the tree's members", [&] {
        const auto L = Lines();
        return std::find(L.begin(), L.end(), u"ready") != L.end();
    })) << ::testing::PrintToString(Lines());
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
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), GetParam());
    TForm1 Form(nullptr);
    Form.Show();
    const auto Lines = [&] { return LinesOf(*Form.Memo1); };
    const auto Shows = [&](const String& Text) {
        const auto L = Lines();
        return std::any_of(L.begin(), L.end(), [&](const String& Line) { return Line.ends_with(Text); });
    };
    ASSERT_TRUE(WaitUntil("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }))
        << ::testing::PrintToString(Lines());
    // A program that reads lines until the end of its input; a person types
    // once it is there.
    Type(Form, testsupport::ChildCommandLine({u"read-lines"}));
    ASSERT_TRUE(WaitUntil("the program", [&] { return Shows(u"reading lines"); })) << ::testing::PrintToString(Lines());
    Type(Form, u"abc");
    ASSERT_TRUE(WaitUntil("the line read", [&] { return Shows(u"line: abc"); })) << ::testing::PrintToString(Lines());
    PressKey(Form, vkEscape);
    if (os::InterpreterEndOfInputKey() == os::ekCtrlD) {
        PressKey(Form, 'D', {ssCtrl});
    } else {
        PressKey(Form, 'Z', {ssCtrl});
        EXPECT_EQ(Form.Edit1->Text(), TForm1::SEndOfInputMark);
        PressEnter(Form);
    }
    ASSERT_TRUE(WaitUntil("the end of the program's input", [&] { return Shows(u"end of input after 1 lines"); }))
        << ::testing::PrintToString(Lines());
    Type(Form, u"echo still here");
    // The answer, not the echo of the command (the answer follows the
    // prompt where the interpreter does not echo).
    ASSERT_TRUE(WaitUntil("the interpreter's answer", [&] {
        const auto L = Lines();
        return std::any_of(L.begin(), L.end(), [](const String& Line) {
            return Line.ends_with(u"still here") && Line.find(u"echo") == String::npos;
        });
    }))
        << ::testing::PrintToString(Lines());
    EXPECT_EQ(Form.ConsoleProcess1->State(), psWaiting);
}

TEST_P(EndToEndTest, CtrlCInterruptsTheProgramInFrontAndTheInterpreterGoesOn)
{
    if (!os::InterpreterOnTerminal())
        GTEST_SKIP() << "under Wine the Ctrl+C event to cmd.exe's console does not end ping, and ends cmd.exe";
    // A console of the window's own would keep it from reaching the
    // interpreter's (the window program has none).
    DropConsole();
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), GetParam());
    TForm1 Form(nullptr);
    Form.Show();
    const auto Lines = [&] { return LinesOf(*Form.Memo1); };
    ASSERT_TRUE(WaitUntil("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); }))
        << ::testing::PrintToString(Lines());
    // The program runs once the interpreter has a child it did not have at
    // its prompt (a console of its own may be one).
    const Cardinal InterpreterId = Form.ConsoleProcess1->ProcessInfo().dwProcessId;
    const auto Before = ChildrenOf(InterpreterId);
    const TLongRunning Long = LongRunningCommand();
    Type(Form, Long.Command);
    ASSERT_TRUE(WaitUntil("the program", [&] { return ChildrenOf(InterpreterId).size() > Before.size(); }))
        << ::testing::PrintToString(Lines());
    const std::size_t Running = Lines().size();
    PressKey(Form, vkEscape);
    PressKey(Form, 'C', {ssCtrl});
    ASSERT_TRUE(WaitUntil("the prompt after the interrupt", [&] {
        const auto L = Lines();
        return L.size() > Running && IsPrompt(L.back());
    })) << ::testing::PrintToString(Lines());
    Type(Form, u"echo still here");
    ASSERT_TRUE(WaitUntil("the interpreter's answer", [&] {
        const auto L = Lines();
        return std::any_of(L.begin(), L.end(), [](const String& Line) {
            return Line.ends_with(u"still here") && Line.find(u"echo") == String::npos;
        });
    })) << ::testing::PrintToString(Lines());
    const auto L = Lines();
    EXPECT_EQ(std::find(L.begin(), L.end(), Long.AfterIt), L.end()) << "the whole command line was interrupted";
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
