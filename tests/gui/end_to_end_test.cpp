// The console window as a person uses it: the real form in front of the
// system's own interpreter, with real key presses.
#include <algorithm>

#include "GuiDriver.h"
#include "GuiTest.h"
#include "Unit1.h"
#include "support/TestEnvironment.h"

using namespace guitest;

namespace {

class EndToEndTest : public TGuiTest, public ::testing::WithParamInterface<String> {};

// sh and bash: "$ " or "# "; cmd.exe: "C:\>".
bool IsPrompt(const String& Line)
{
    return Line.ends_with(u"$ ") || Line.ends_with(u"# ") || Line.ends_with(u"> ") || Line.ends_with(u":\\>");
}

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

INSTANTIATE_TEST_SUITE_P(SystemInterpreters, EndToEndTest, ::testing::ValuesIn(SystemInterpreters()),
                         [](const auto& Info) {
                             std::string Name;
                             for (char16_t C : Info.param)
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? static_cast<char>(C) : '_';
                             return Name;
                         });

}  // namespace
