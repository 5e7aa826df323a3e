// The console window in front of one of the system's interpreters, as the
// end-to-end tests drive it.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <platform/ProcessSnapshot.h>

#include "GuiDriver.h"
#include "GuiTest.h"
#include "Unit1.h"
#include "support/TestEnvironment.h"

namespace guitest {

// sh and bash: "$ " or "# "; cmd.exe: "C:\>"; python3: ">>> ".
inline bool IsPrompt(const String& Line)
{
    return Line.ends_with(u"$ ") || Line.ends_with(u"# ") || Line.ends_with(u"> ") || Line.ends_with(u":\\>");
}

// The children of process Id now.
inline std::vector<Cardinal> ChildrenOf(Cardinal Id)
{
    std::vector<os::TProcessEntry> List;
    std::vector<Cardinal> Children;
    if (os::SnapshotProcesses(List))
        for (const os::TProcessEntry& Entry : List)
            if (Entry.ParentProcessId == Id)
                Children.push_back(Entry.ProcessId);
    return Children;
}

// Sends Command as a person does: typed into an emptied edit, then Enter.
inline void Type(TForm& Form, const String& Command)
{
    PressKey(Form, vkEscape);
    TypeText(Form, Command);
    PressEnter(Form);
}

class TInterpreterWindowTest : public TGuiTest {
protected:
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }

    // Opens the window in front of Interpreter and waits for its prompt.
    [[nodiscard]] ::testing::AssertionResult Start(const String& Interpreter)
    {
        FInterpreter.emplace(InterpreterVariable(), Interpreter);
        Form = std::make_unique<TForm1>(nullptr);
        Form->Show();
        return WaitFor("the interpreter's prompt", [&] { return !Lines().empty() && IsPrompt(Lines().back()); });
    }
    std::vector<String> Lines() const { return LinesOf(*Form->Memo1); }
    // Whether a line ends with Text.
    bool Shows(const String& Text) const
    {
        const auto L = Lines();
        return std::any_of(L.begin(), L.end(), [&](const String& Line) { return Line.ends_with(Text); });
    }
    void Type(const String& Command) { guitest::Type(*Form, Command); }
    // WaitUntil, with the text area's lines when it fails.
    template <class TPredicate>
    [[nodiscard]] ::testing::AssertionResult WaitFor(std::string_view What, TPredicate Done)
    {
        ::testing::AssertionResult Result = WaitUntil(What, std::move(Done));
        if (!Result)
            Result << "\nlines: " << ::testing::PrintToString(Lines());
        return Result;
    }

    std::unique_ptr<TForm1> Form;

private:
    std::optional<testsupport::TScopedVariable> FInterpreter;
};

}  // namespace guitest
