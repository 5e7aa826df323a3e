// The window's caption and bell as programs on a Linux shell's terminal set
// and ring them: the caption follows the title a program sets and is the
// window's own again once the shell has ended; a flood of bells rings now and
// then and leaves the window answering.
#include <QApplication>
#include <QWidget>

#include <chrono>

#include "InterpreterWindow.h"
#include "WindowTitle.h"

using namespace guitest;

namespace {

const String kBash = u"/bin/bash";

class TitleBellWindowTest : public TInterpreterWindowTest {
protected:
    // A shell whose prompt sets no title of its own (a user's start-up file
    // may make it do so at every prompt).
    [[nodiscard]] ::testing::AssertionResult StartPlainShell()
    {
        if (auto Started = Start(kBash); !Started)
            return Started;
        Type(u"PROMPT_COMMAND=; PS1='$ '");
        return WaitFor("the plain prompt", [&] { return Lines().back() == u"$ "; });
    }
    [[nodiscard]] ::testing::AssertionResult WaitForCaption(const String& Caption)
    {
        ::testing::AssertionResult Result = WaitFor("the caption", [&] { return Form->Caption() == Caption; });
        if (!Result)
            Result << "\ncaption: " << ::testing::PrintToString(Form->Caption());
        return Result;
    }
    // Whether the window system shows Caption as a window's title.
    static bool WindowTitled(const String& Caption)
    {
        for (const QWidget* Window : QApplication::topLevelWidgets())
            if (Window->isVisible() && Window->windowTitle() == QString::fromStdU16String(Caption))
                return true;
        return false;
    }
};

TEST_F(TitleBellWindowTest, TheCaptionFollowsTheProgramsTitleCleanedAndIsTheWindowsOwnAfterTheShell)
{
    ASSERT_TRUE(StartPlainShell());
    EXPECT_EQ(Form->Caption(), TForm1::SWindowTitle);
    Type(u"printf '\\033]0;hello\\007'");
    ASSERT_TRUE(WaitForCaption(u"hello"));
    EXPECT_TRUE(WindowTitled(u"hello"));
    // OSC 2 too; what the terminal passes on of the control characters
    // (DEL, a right-to-left override) goes.
    Type(u"printf '\\033]2;del\\177 rlo\\342\\200\\256x\\007'");
    ASSERT_TRUE(WaitForCaption(u"del rlox"));
    // A long title is cut to the bound.
    Type(u"printf '\\033]0;%0400d\\007' 7");
    ASSERT_TRUE(WaitForCaption(String(kMaxWindowTitle, u'0')));
    // An empty title, or one of control characters only, gives the window's own.
    Type(u"printf '\\033]0;\\007'");
    ASSERT_TRUE(WaitForCaption(TForm1::SWindowTitle));
    Type(u"printf '\\033]0;again\\007'");
    ASSERT_TRUE(WaitForCaption(u"again"));
    Type(u"printf '\\033]0;\\177 \\177\\007'");
    ASSERT_TRUE(WaitForCaption(TForm1::SWindowTitle));
    EXPECT_EQ(Form->BellsRung(), 0u) << "the BEL that ends a title rings nothing";

    // The shell ends while its program's title shows.
    Type(u"printf '\\033]0;last words\\007'; exit 3");
    ASSERT_TRUE(WaitFor("the end", [&] { return Shows(TForm1::SInterpreterEnded + u"3"); }));
    EXPECT_EQ(Form->Caption(), TForm1::SWindowTitle);
    EXPECT_TRUE(WindowTitled(TForm1::SWindowTitle));
}

TEST_F(TitleBellWindowTest, ABellRingsAndAFloodOfThemRingsAtMostOncePerInterval)
{
    ASSERT_TRUE(StartPlainShell());
    Type(u"printf 'one\\a\\n'");
    ASSERT_TRUE(WaitFor("the bell", [&] { return Form->BellsRung() == 1; }));
    // 20 000 bells in a few writes; the shell's answer after them shows
    // that the loop went on.
    const auto Start = std::chrono::steady_clock::now();
    Type(u"printf '\\a%.0s' $(seq 20000); echo flooded");
    ASSERT_TRUE(WaitFor("the end of the flood", [&] {
        const auto L = Lines();
        return L.size() >= 2 && L[L.size() - 2] == u"flooded" && L.back() == u"$ ";
    }));
    const auto Elapsed = std::chrono::steady_clock::now() - Start;
    const auto Rung = Form->BellsRung() - 1;
    // The single bell rang before the flood began: the flood's first comes
    // an interval after it at the earliest, the others one per interval.
    EXPECT_LE(Rung, static_cast<Cardinal>(Elapsed / TBellLimit::kInterval) + 1) << Rung << " bells";
}

}  // namespace
