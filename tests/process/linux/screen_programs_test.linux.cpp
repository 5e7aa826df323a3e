// Full-screen programs in terminal mode at 200 x 50 under xterm-256color:
// while each holds the screen, the component's screen agrees with what tmux
// shows for the same bytes; editors write what was typed; what the alternate
// screen showed stays out of the lines, and top's last frame stays in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include <process/TerminalKeys.h>

#include "ScreenComparison.h"
#include "Tmux.h"
#include "support/TempFolder.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

constexpr Cardinal kColumns = 200;
constexpr Cardinal kRows = 50;

bool Installed(const std::string& Program)
{
    return std::system(("command -v " + Program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Contents(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

class ScreenPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tmuxtest::TmuxAvailable())
            GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
        Process.SetConsoleOptions({coTerminal});
        Process.SetTerminalSize(kColumns, kRows);
        Process.SetTerminalType(u"xterm-256color");
        Process.SetCurrentDirectory(Utf8ToString(Folder.Path().string()));
        Process.SetOnRawReadUtf8([this](TObject*, std::string_view Bytes) { Raw += Bytes; });
        Process.SetOnScreenStart([this](TObject*) { ++Starts; });
        Process.SetOnScreenEnd([this](TObject*) { ++Ends; });
        Process.SetOnScreenChange([this](TObject*, Cardinal, Cardinal) { ++Changes; });
        Process.OnTerminate = [this](TObject*, Cardinal) { Ended = true; };
    }
    void TearDown() override
    {
        if (Process.State() != psReady)
            Process.TerminateTree();
    }

    // Runs Command under sh with job control, as a shell runs a program in
    // front of it; HOME is the test's folder, so that no settings of the
    // user's are read.
    void Start(const std::string& Command)
    {
        Process.SetCommandLine(Utf8ToString("sh -c " + StringToUtf8(testsupport::QuoteArgument(Utf8ToString(
                                                           "set -m; HOME=" + Folder.Path().string() + "; " + Command +
                                                           "; exit")))));
        Process.Run();
    }
    void Type(const std::string& Bytes) { ASSERT_TRUE(Process.Write(Bytes)); }
    // A key as the window sends it, in the modes the program set.
    void Press(TTerminalKey Key) { Type(TerminalKeyBytes(Key, {}, Process.InputModes())); }
    void Ctrl(char32_t Character) { Type(TerminalCharacterBytes(Character, {tmCtrl})); }

    std::string Row(Cardinal Index) const
    {
        const TScreenView* Screen = Process.Screen();
        return Screen ? Screen->RowText(Index) : std::string();
    }
    bool Shows(const std::string& Text) const
    {
        const TScreenView* Screen = Process.Screen();
        for (Cardinal I = 0; Screen && I < Screen->Rows(); ++I)
            if (Screen->RowText(I).find(Text) != std::string::npos)
                return true;
        return false;
    }
    ::testing::AssertionResult WaitToShow(const std::string& Text)
    {
        return WaitUntil("the screen to show \"" + Text + "\"", [&] { return Shows(Text); });
    }
    ::testing::AssertionResult AgreesWithTmux() const
    {
        const TScreenView* Screen = Process.Screen();
        if (!Screen)
            return ::testing::AssertionFailure() << "no screen";
        return tmuxtest::AgreesWithTmux(*Screen, Raw);
    }
    ::testing::AssertionResult WaitForEnd()
    {
        return WaitUntil("the program to end", [&] { return Ended; });
    }
    bool InLines(const std::string& Text) const
    {
        const TStrings& Lines = const_cast<TConsoleProcess&>(Process).ConsoleOutput();
        for (Integer I = 0; I < Lines.Count(); ++I)
            if (StringToUtf8(Lines[I]).find(Text) != std::string::npos)
                return true;
        return false;
    }

    testsupport::TTempFolder Folder;
    TConsoleProcess Process{nullptr};
    std::string Raw;
    int Starts = 0;
    int Ends = 0;
    int Changes = 0;
    bool Ended = false;
};

TEST_F(ScreenPrograms, Vim)
{
    if (!Installed("vim"))
        GTEST_SKIP() << "vim is not installed";
    Start("vim -u NONE -i NONE -N -n notes.txt");
    ASSERT_TRUE(WaitToShow("\"notes.txt\" [New]"));
    EXPECT_TRUE(Process.Screen()->Alternate());
    EXPECT_TRUE(Process.InputModes().ApplicationCursorKeys);  // vim asks for them
    Type("ione");
    Press(tkEnter);
    Type("two");
    Press(tkEscape);
    ASSERT_TRUE(WaitUntil("the typed rows", [&] { return Row(0) == "one" && Row(1) == "two"; }));
    EXPECT_TRUE(AgreesWithTmux());
    Type(":wq");
    Press(tkEnter);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Contents(Folder / "notes.txt"), "one\ntwo\n");
    EXPECT_EQ(Process.Screen(), nullptr);
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Ends, 1);
    EXPECT_GT(Changes, 0);
    EXPECT_FALSE(InLines("notes.txt"));  // the alternate screen never became lines
}

TEST_F(ScreenPrograms, TheTitleSetLastCanBeRead)
{
    Start("printf '\\033]2;first\\007\\033]0;the title\\007'; exec sleep 100");
    ASSERT_TRUE(WaitUntil("the title", [&] { return Process.Title() == u"the title"; }));
}

TEST_F(ScreenPrograms, Nano)
{
    if (!Installed("nano"))
        GTEST_SKIP() << "nano is not installed";
    Start("nano -I notes.txt");
    ASSERT_TRUE(WaitToShow("^X Exit"));
    Type("hello nano");
    ASSERT_TRUE(WaitUntil("the typed text", [&] { return Shows("hello nano"); }));
    EXPECT_TRUE(AgreesWithTmux());
    Ctrl(U'o');  // write out, asking for the name
    ASSERT_TRUE(WaitToShow("File Name to Write"));
    EXPECT_TRUE(AgreesWithTmux());
    Press(tkEnter);
    ASSERT_TRUE(WaitToShow("Wrote 1 line"));
    Ctrl(U'x');
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Contents(Folder / "notes.txt"), "hello nano\n");
    EXPECT_EQ(Ends, 1);
}

TEST_F(ScreenPrograms, Less)
{
    if (!Installed("less"))
        GTEST_SKIP() << "less is not installed";
    {
        std::ofstream Text(Folder / "text");
        for (int I = 1; I <= 300; ++I)
            Text << "line " << I << (I % 7 == 0 ? "\tafter a tab" : "") << "\n";
    }
    Start("less text");
    ASSERT_TRUE(WaitUntil("the first page", [&] { return Row(0) == "line 1"; }));
    EXPECT_TRUE(Process.InputModes().ApplicationKeypad);  // less asks for it
    EXPECT_TRUE(AgreesWithTmux());
    Type("/line 150");
    Press(tkEnter);
    ASSERT_TRUE(WaitUntil("the match at the top", [&] { return Row(0).starts_with("line 150"); }));
    EXPECT_TRUE(AgreesWithTmux());
    Type("q");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(InLines("line 150"));
    EXPECT_FALSE(Process.InputModes().ApplicationKeypad);  // less gave the keypad back
}

TEST_F(ScreenPrograms, TopLeavesItsLastFrameAsLines)
{
    if (!Installed("top"))
        GTEST_SKIP() << "top is not installed";
    Start("top -d 1");
    ASSERT_TRUE(WaitUntil("top's second frame", [&] { return Shows("PID") && Changes >= 2; }));
    EXPECT_FALSE(Process.Screen()->Alternate());
    EXPECT_TRUE(AgreesWithTmux());
    Type("q");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Process.Screen(), nullptr);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(InLines("top - "));
    EXPECT_TRUE(InLines("PID USER"));

}

TEST_F(ScreenPrograms, Watch)
{
    if (!Installed("watch"))
        GTEST_SKIP() << "watch is not installed";
    Start("watch -n 0.5 echo ticking");
    ASSERT_TRUE(WaitToShow("Every 0.5s: echo ticking"));
    ASSERT_TRUE(WaitToShow("ticking"));
    EXPECT_TRUE(AgreesWithTmux());
    ASSERT_TRUE(Process.Interrupt());  // Ctrl+C
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Ends, 1);
}

TEST_F(ScreenPrograms, Htop)
{
    if (!Installed("htop"))
        GTEST_SKIP() << "htop is not installed";
    Start("htop");
    ASSERT_TRUE(WaitToShow("F10Quit"));
    EXPECT_TRUE(AgreesWithTmux());
    Type("q");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Ends, 1);
}

TEST_F(ScreenPrograms, MidnightCommander)
{
    if (!Installed("mc"))
        GTEST_SKIP() << "mc is not installed";
    std::filesystem::create_directory(Folder / "a folder");
    Start("mc -u -a");
    ASSERT_TRUE(WaitToShow("a folder"));
    EXPECT_TRUE(AgreesWithTmux());
    Press(tkF10);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Ends, Starts);  // it looks at the alternate screen once before it starts
}

}  // namespace
