// The console window's form with the test child as its interpreter: what it
// shows, and the bytes the interpreter receives for what is typed.
#include <algorithm>

#include <platform/Interpreter.h>
#include <platform/Text.h>
#include <process/ConsoleProcess.h>
#include <process/Reader.h>

#include "GuiDriver.h"
#include "GuiTest.h"
#include "Unit1.h"
#include "support/TestEnvironment.h"

using namespace guitest;

namespace {

const String Prompt = u"test>";

// The line the test interpreter shows for a command: the hex of the bytes it
// received, the interpreter's line end included.
String BytesLine(const std::string& Command)
{
    static const char Digits[] = "0123456789abcdef";
    String Line = u"bytes:";
    for (unsigned char C : Command + os::InterpreterLineEnd()) {
        Line += u' ';
        Line += static_cast<char16_t>(Digits[C >> 4]);
        Line += static_cast<char16_t>(Digits[C & 15]);
    }
    return Line;
}
const std::vector<String> Banner = {u"Test interpreter", u"(c) test", u"warning: this is standard error", Prompt};

class Form1Test : public TGuiTest {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        Form = std::make_unique<TForm1>(nullptr);
        // Every event the form gets, with the lines it shows after it.
        auto& Reader = Form->ConsoleProcess1->InputReader();
        Reader.OnRead = [this, Show = Reader.OnRead](TObject* Sender, const String& S, bool StartsOnNewLine) {
            Show(Sender, S, StartsOnNewLine);
            Events.push_back({S, StartsOnNewLine, LinesOf(*Form->Memo1)});
        };
        Form->Show();
        ASSERT_TRUE(WaitUntil("the banner and the prompt", [&] { return Lines() == Banner; })) << Dump();
    }
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }

    std::vector<String> Lines() const { return LinesOf(*Form->Memo1); }

    // Sends Command as typed into the edit followed by Enter, and waits for
    // the interpreter's next prompt after the bytes it received.
    void Send(const String& Command)
    {
        Form->Edit1->SetText(Command);
        Form->Button1Click(Form->Button1);
    }
    ::testing::AssertionResult WaitForPromptAfter(const String& BytesLine)
    {
        return WaitUntil("the line received and a new prompt", [&] {
            const auto L = Lines();
            const auto Found = std::find(L.begin(), L.end(), BytesLine);
            return Found != L.end() && L.back() == Prompt && Found + 1 < L.end();
        });
    }

    std::string Dump() const
    {
        std::string Text;
        for (const String& Line : Lines())
            Text += "  |" + std::string(Line.begin(), Line.end()) + "|\n";
        return "memo:\n" + Text;
    }

    struct TEvent {
        String S;
        bool StartsOnNewLine;
        std::vector<String> LinesAfter;
    };
    std::unique_ptr<TForm1> Form;
    std::vector<TEvent> Events;

private:
    testsupport::TScopedVariable FInterpreter{InterpreterVariable(), TestInterpreterValue()};
};

// Types Command and Enter, as a person sends it.
void TypeAndSend(TForm1& Form, const String& Command)
{
    PressKey(Form, vkEscape);
    TypeText(Form, Command);
    PressEnter(Form);
}

TEST_F(Form1Test, ShowsTheBannerAndThePromptLineAsItGrows)
{
    ASSERT_FALSE(Events.empty());
    // The prompt is on a line of its own: it starts one, or it replaces the
    // empty line published when a read ended right after the line break.
    const bool AfterEmptyLine = Events.size() >= 2 && Events[Events.size() - 2].S.empty() &&
                                Events[Events.size() - 2].StartsOnNewLine;
    EXPECT_TRUE(Events.back().StartsOnNewLine || AfterEmptyLine) << "the prompt starts a line";
    EXPECT_EQ(Form->Memo1->SelStart(), Form->Memo1->GetTextLen() - 1) << "caret at the end";
    EXPECT_EQ(Form->ActiveControl(), Form->Edit1);
    EXPECT_TRUE(Form->Button1->Default());

    // The echo continues the prompt's line: that line is replaced, not added.
    const std::size_t Prompted = Events.size();
    Send(u"dir");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("dir"))) << Dump();
    const TEvent& Grown = Events[Prompted];
    EXPECT_EQ(Grown.S, Prompt + u"dir");
    EXPECT_FALSE(Grown.StartsOnNewLine);
    EXPECT_EQ(Grown.LinesAfter.size(), Banner.size());
    EXPECT_EQ(Grown.LinesAfter.back(), Prompt + u"dir");
}

TEST_F(Form1Test, SendsTheTypedTextUntrimmedWithCrLf)
{
    struct TCase {
        String Typed;
        std::string Bytes;
    };
    const TCase Cases[] = {
        {u"dir", "dir"},
        {u"  dir", "  dir"},
        {u"dir \t", "dir \t"},
        {u"\u00e9", StringToAnsi(u"\u00e9")},
        {u"", ""},
    };
    for (const TCase& Case : Cases) {
        Send(Case.Typed);
        ASSERT_TRUE(WaitForPromptAfter(BytesLine(Case.Bytes))) << Dump();
        EXPECT_EQ(Form->Edit1->Text(), Case.Typed) << "the edit keeps its text";
    }
    // The echo continued the prompt line, as an interpreter's echo does.
    const auto L = Lines();
    EXPECT_NE(std::find(L.begin(), L.end(), Prompt + u"  dir"), L.end()) << Dump();
}

TEST_F(Form1Test, ClsInAnyCaseAndWithBlanksClearsAndSendsOnlyCrLf)
{
    for (const String Typed : {u"cls", u"CLS", u"  Cls \t", u"\tcLs"}) {
        Send(u"first");
        ASSERT_TRUE(WaitForPromptAfter(BytesLine("first"))) << Dump();
        Send(Typed);
        // Cleared at once, before the interpreter answers.
        EXPECT_TRUE(Lines().empty()) << Dump();
        ASSERT_TRUE(WaitForPromptAfter(BytesLine(""))) << Dump();
        // The prompt the command was typed at went with the rest.
        EXPECT_EQ(Lines(), (std::vector<String>{BytesLine(""), Prompt}));
        EXPECT_EQ(Form->Edit1->Text(), Typed);
    }
}

TEST_F(Form1Test, ACommandShowsAfterThePromptAlsoWhereTheInterpreterEchoesNothing)
{
    // Where the interpreter echoes nothing (on pipes) the window shows the
    // line sent; on a terminal the terminal's echo does.
    Send(u"quiet");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("quiet"))) << Dump();
    for (const String Command : {u"dir", u"", u"two words"}) {
        Send(Command);
        const std::string Bytes = StringToAnsi(Command);
        ASSERT_TRUE(WaitForPromptAfter(BytesLine(Bytes))) << Dump();
        const auto L = Lines();
        const std::vector<String> Tail(L.end() - 3, L.end());
        EXPECT_EQ(Tail, (std::vector<String>{Prompt + Command, BytesLine(Bytes), Prompt})) << Dump();
    }
    // A clear leaves the prompt that follows, not the one it was typed at.
    Send(u"cls");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine(""))) << Dump();
    EXPECT_EQ(Lines(), (std::vector<String>{BytesLine(""), Prompt}));
}

TEST_F(Form1Test, TypingReplacesTheTextTheEditKeptAndEnterSendsItAgain)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    // At the start too: the edit's first text goes.
    TypeText(*Form, u"one");
    EXPECT_EQ(Form->Edit1->Text(), u"one");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("one"))) << Dump();
    EXPECT_EQ(Form->Edit1->Text(), u"one");
    TypeText(*Form, u"two");
    EXPECT_EQ(Form->Edit1->Text(), u"two");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("two"))) << Dump();
    const auto Sent = Lines().size();
    PressEnter(*Form);
    ASSERT_TRUE(WaitUntil("the command sent again", [&] {
        const auto L = Lines();
        return L.size() > Sent && std::count(L.begin(), L.end(), BytesLine("two")) == 2 && L.back() == Prompt;
    })) << Dump();
    // A key that only moves the caret keeps the text: what is typed then
    // adds to it.
    PressKey(*Form, vkEnd);
    TypeText(*Form, u"!");
    EXPECT_EQ(Form->Edit1->Text(), u"two!");
}

TEST_F(Form1Test, CtrlLettersTheEditDoesNotUseReachTheProgramOnATerminal)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeAndSend(*Form, u"first");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("first"))) << Dump();
    // The window's own selection of the command sent is no selection to
    // cut: Ctrl+X goes to the program as well.
    PressKey(*Form, 'X', {ssCtrl});
    PressKey(*Form, 'L', {ssCtrl});
    PressKey(*Form, 'T', {ssCtrl});
    EXPECT_EQ(Form->Edit1->Text(), u"first");
    PressKey(*Form, vkEscape);
    PressEnter(*Form);
    // On pipes the keys mean nothing: only the empty line goes.
    const std::string Expected = os::InterpreterOnTerminal() ? std::string("\x18\x0c\x14") : std::string();
    ASSERT_TRUE(WaitForPromptAfter(BytesLine(Expected))) << Dump();
}

TEST_F(Form1Test, CtrlUAndCtrlWEditTheLineAsATerminalDoes)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    PressKey(*Form, vkEscape);
    struct TStep {
        String Typed;
        Word Key;
        String After;
    };
    const TStep Steps[] = {
        {u"one two  three", 'W', u"one two  "},
        {u"", 'W', u"one "},
        {u"", 'W', u""},
        {u"", 'W', u""},
        {u"four five", 'U', u""},
        {u"six", 'A', u"six"},
        {u"seven eight", 'W', u"seven "},  // typed over Ctrl+A's selection
    };
    for (const TStep& Step : Steps) {
        TypeText(*Form, Step.Typed);
        PressKey(*Form, Step.Key, {ssCtrl});
        if (Step.Key == 'A') {
            EXPECT_EQ(Form->Edit1->SelLength(), static_cast<Integer>(Step.After.size()));
            continue;
        }
        EXPECT_EQ(Form->Edit1->Text(), Step.After) << "Ctrl+" << char(Step.Key) << " after typing "
                                                    << std::string(Step.Typed.begin(), Step.Typed.end());
    }
    // Ctrl+W deletes the selection when there is one.
    PressKey(*Form, vkEscape);
    TypeText(*Form, u"a b c");
    PressKey(*Form, vkLeft, {ssShift});
    PressKey(*Form, vkLeft, {ssShift});
    PressKey(*Form, 'W', {ssCtrl});
    EXPECT_EQ(Form->Edit1->Text(), u"a b");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("a b"))) << Dump() << "nothing of the edit's own keys is sent";
}

TEST_F(Form1Test, ASelectionAndAViewScrolledUpSurviveNewOutputAndTheEndIsFollowedAgainAtTheBottom)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeAndSend(*Form, u"lines 200");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("lines 200"))) << Dump();
    ASSERT_TRUE(Form->Memo1->EndInView());

    // A line selected in the text area, near its top, with the keys.
    Form->Memo1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the text area", [&] { return Form->Memo1->Focused(); }));
    PressKey(*Form, vkHome, {ssCtrl});
    PressKey(*Form, vkDown);
    PressKey(*Form, vkEnd, {ssShift});
    const String Selected = Lines()[1];
    ASSERT_EQ(Form->Memo1->SelLength(), static_cast<Integer>(Selected.size()));
    const Integer Start = Form->Memo1->SelStart();
    EXPECT_FALSE(Form->Memo1->EndInView()) << "the top is in view";

    Form->Edit1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeAndSend(*Form, u"lines 300");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("lines 300"))) << Dump();
    EXPECT_EQ(Form->Memo1->SelStart(), Start) << "the selection stays";
    EXPECT_EQ(Form->Memo1->SelLength(), static_cast<Integer>(Selected.size()));
    EXPECT_FALSE(Form->Memo1->EndInView()) << "the view stays where it was";
    // Ctrl+C in the edit, whose command the window selected, copies it.
    PressKey(*Form, 'C', {ssCtrl});
    EXPECT_EQ(ClipboardText(), Selected);

    // Back at the bottom without a selection, the view follows the end again.
    Form->Memo1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the text area", [&] { return Form->Memo1->Focused(); }));
    PressKey(*Form, vkEnd, {ssCtrl});
    ASSERT_EQ(Form->Memo1->SelLength(), 0);
    Form->Edit1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeAndSend(*Form, u"lines 100");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("lines 100"))) << Dump();
    ASSERT_TRUE(WaitUntil("the end in view", [&] { return Form->Memo1->EndInView(); }));
    EXPECT_EQ(Form->Memo1->SelStart(), Form->Memo1->GetTextLen() - 1) << "the caret at the end";
}

TEST_F(Form1Test, TabMovesTheFocusOnAndAClickOnTheButtonLeavesItOnTheEdit)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    const auto Before = Lines();
    // From the edit (last in tab order) to the button, the text area, and
    // back to the edit: the text area takes no tab.
    const TWinControl* const Order[] = {Form->Button1, Form->Memo1, Form->Edit1, Form->Memo1};
    for (std::size_t I = 0; I < std::size(Order); ++I) {
        const bool Back = I == 3;
        PressKey(*Form, vkTab, Back ? TShiftState{ssShift} : TShiftState{});
        ASSERT_TRUE(WaitUntil("the focus moved on", [&] { return Order[I]->Focused(); })) << I;
    }
    EXPECT_EQ(Lines(), Before) << "the tab went nowhere into the text";
    PressKey(*Form, vkTab);
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));

    PressKey(*Form, vkEscape);
    TypeText(*Form, u"clicked");
    ClickButton(*Form, *Form->Button1);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("clicked"))) << Dump();
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeText(*Form, u"next");
    EXPECT_EQ(Form->Edit1->Text(), u"next") << "the keys after a click reach the edit";
}

TEST_F(Form1Test, StandardErrorIsInterleavedInTheSameArea)
{
    Send(u"err oops");
    ASSERT_TRUE(WaitForPromptAfter(u"oops")) << Dump();
    const auto L = Lines();
    const std::vector<String> Tail(L.end() - 4, L.end());
    EXPECT_EQ(Tail, (std::vector<String>{Prompt + u"err oops", BytesLine("err oops"), u"oops", Prompt}));
}

TEST_F(Form1Test, ACommandTooLongForTheInputQueueIsReportedAndKept)
{
    // On a terminal the longest line it keeps goes (4095 bytes, with its CR);
    // on pipes the queue holds 1024 bytes: with CR LF 1022 fit.
    const std::size_t Longest = os::InterpreterOnTerminal() ? TConsoleProcess::kTerminalLineLimit
                                                            : 1024 - os::InterpreterLineEnd().size();
    const String TooLong(Longest + 1, u'x');
    Send(TooLong);
    EXPECT_EQ(Lines().back(), TForm1::SNotSentQueueFull) << Dump();
    EXPECT_EQ(Form->Edit1->Text(), TooLong);

    // Output that continues the interpreter's line goes to that line, above
    // the notice; the next lines come after it.
    Send(u"dir");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("dir"))) << Dump();
    const auto L = Lines();
    const std::vector<String> Tail(L.end() - 4, L.end());
    EXPECT_EQ(Tail, (std::vector<String>{Prompt + u"dir", TForm1::SNotSentQueueFull, BytesLine("dir"), Prompt}));

    Send(String(Longest, u'y'));
    ASSERT_TRUE(WaitForPromptAfter(BytesLine(std::string(Longest, 'y')))) << "the longest command is sent";
}

TEST_F(Form1Test, ACommandAfterTheInterpreterEndedIsReportedAndKept)
{
    Send(u"exit 3");
    ASSERT_TRUE(WaitUntil("the interpreter's end", [&] { return Form->ConsoleProcess1->State() == psReady; }));
    const auto Before = Lines();
    Send(u"dir");
    auto After = Lines();
    ASSERT_EQ(After.size(), Before.size() + 1) << Dump();
    EXPECT_EQ(After.back(), TForm1::SNotSentEnded);
    EXPECT_EQ(Form->Edit1->Text(), u"dir");
}

TEST_F(Form1Test, TypingAndEnterSendTheCommand)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    Form->Edit1->SetText(String());
    TypeText(*Form, u"dir");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("dir"))) << Dump();
    EXPECT_EQ(Form->Edit1->Text(), u"dir");
}

TEST_F(Form1Test, UpAndDownWalkTheCommandsSentNewestFirstAndEscapeEmptiesTheEdit)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    std::size_t Sent = 0;
    for (const String Command : {u"one", u"two", u"two", u"three"}) {
        TypeAndSend(*Form, Command);
        ++Sent;
        // Each answered before the next is typed (a terminal would show the
        // echo of one typed ahead among the answer's lines).
        ASSERT_TRUE(WaitUntil("the answer and a new prompt", [&] {
            const auto L = Lines();
            const auto Answers = static_cast<std::size_t>(
                std::count_if(L.begin(), L.end(), [](const String& Line) { return Line.starts_with(u"bytes:"); }));
            return Answers == Sent && L.back() == Prompt;
        })) << Dump();
    }
    PressKey(*Form, vkEscape);
    EXPECT_EQ(Form->Edit1->Text(), u"");

    // "two" twice in a row is kept once; Up stops at the oldest, Down at the
    // line being typed.
    TypeText(*Form, u"draft");
    struct TStep {
        Word Key;
        String Shown;
    };
    const TStep Steps[] = {
        {vkUp, u"three"}, {vkUp, u"two"},     {vkUp, u"one"},   {vkUp, u"one"},
        {vkDown, u"two"}, {vkDown, u"three"}, {vkDown, u"draft"}, {vkDown, u"draft"},
    };
    for (const TStep& Step : Steps) {
        PressKey(*Form, Step.Key);
        EXPECT_EQ(Form->Edit1->Text(), Step.Shown) << (Step.Key == vkUp ? "Up" : "Down");
    }

    // Typing after a recall edits the recalled text, at its end.
    PressKey(*Form, vkUp);
    PressKey(*Form, vkUp);
    TypeText(*Form, u"!");
    EXPECT_EQ(Form->Edit1->Text(), u"two!");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("two!"))) << Dump();
    // The edit keeps what was sent, so Up starts at the one before it.
    PressKey(*Form, vkUp);
    EXPECT_EQ(Form->Edit1->Text(), u"three");
    PressKey(*Form, vkEscape);
    EXPECT_EQ(Form->Edit1->Text(), u"");
    PressKey(*Form, vkUp);
    EXPECT_EQ(Form->Edit1->Text(), u"two!") << "Escape ends the walk";
}

TEST_F(Form1Test, CtrlCCopiesTheSelectionOfTheEditOrOfTheTextArea)
{
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    TypeAndSend(*Form, u"copied");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("copied"))) << Dump();
    const auto Before = Lines();

    PressKey(*Form, vkEnd);
    PressKey(*Form, vkHome, {ssShift});
    ASSERT_EQ(Form->Edit1->SelLength(), 6);
    PressKey(*Form, 'C', {ssCtrl});
    EXPECT_EQ(ClipboardText(), u"copied");
    EXPECT_EQ(Form->Edit1->Text(), u"copied");

    // The last line of the text area, selected there; Ctrl+C in the edit
    // then copies it.
    Form->Memo1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the text area", [&] { return Form->Memo1->Focused(); }));
    // The text ends with a line break: the prompt's line is the one above.
    PressKey(*Form, vkEnd, {ssCtrl});
    PressKey(*Form, vkUp);
    PressKey(*Form, vkEnd, {ssShift});
    ASSERT_EQ(Form->Memo1->SelLength(), static_cast<Integer>(Prompt.size()));
    Form->Edit1->SetFocus();
    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form->Edit1->Focused(); }));
    PressKey(*Form, vkEnd);
    PressKey(*Form, 'C', {ssCtrl});
    EXPECT_EQ(ClipboardText(), Prompt);
    EXPECT_EQ(Lines(), Before) << "copying shows nothing";
}

TEST_F(Form1Test, TheInterpretersEndIsShownWithItsExitCode)
{
    Send(u"exit 3");
    ASSERT_TRUE(WaitUntil("the interpreter's end", [&] { return Form->ConsoleProcess1->State() == psReady; }));
    const auto L = Lines();
    EXPECT_NE(std::find(L.begin(), L.end(), BytesLine("exit 3")), L.end()) << Dump();
    EXPECT_EQ(L.back(), TForm1::SInterpreterEnded + u"3");
    EXPECT_EQ(std::count(L.begin(), L.end(), L.back()), 1) << Dump();
}

TEST_F(Form1Test, TheInterpreterStartsHiddenInTheSystemsRootDirectory)
{
    Send(u"cwd");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("cwd"))) << Dump();
    Send(u"startup");
    ASSERT_TRUE(WaitForPromptAfter(BytesLine("startup"))) << Dump();
    const auto L = Lines();
    EXPECT_NE(std::find(L.begin(), L.end(), u"cwd " + os::InterpreterDirectory()), L.end()) << Dump();
    EXPECT_NE(std::find(L.begin(), L.end(), HiddenStartReport()), L.end()) << Dump();
}

class Form1StartTest : public TGuiTest {};

TEST_F(Form1StartTest, AnInterpreterThatCannotStartIsReportedAndTheWindowStaysUsable)
{
    testsupport::TScopedVariable Interpreter(InterpreterVariable(), MissingInterpreterValue());
    TForm1 Form(nullptr);
    Form.Show();
    ASSERT_EQ(Errors.size(), 1u) << "the start's error is shown";
    EXPECT_EQ(Form.ConsoleProcess1->State(), psReady);
    EXPECT_EQ(Form.ConsoleProcess1->ProcessInfo().hProcess, 0u) << "nothing runs";
    EXPECT_TRUE(Form.Memo1->Lines().Count() == 0);

    ASSERT_TRUE(WaitUntil("the focus on the edit", [&] { return Form.Edit1->Focused(); }));
    TypeAndSend(Form, u"dir");
    EXPECT_EQ(LinesOf(*Form.Memo1), std::vector<String>{TForm1::SNotSentEnded});
    PressKey(Form, vkEscape);
    PressKey(Form, vkUp);
    EXPECT_EQ(Form.Edit1->Text(), u"dir") << "the history works without an interpreter";
}

}  // namespace
