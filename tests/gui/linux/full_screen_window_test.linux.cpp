// Full-screen programs in the console window on a Linux shell's terminal, as
// a person uses them with real keys: the screen takes the text area's place,
// every key goes to the program, and when it leaves, the text area and the
// edit are back as they were.
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "InterpreterWindow.h"
#include <platform/Text.h>

#include "support/TempFolder.h"

using namespace guitest;

namespace {

const String kBash = u"/bin/bash";

bool Installed(const char* Program)
{
    for (const char* Folder : {"/usr/bin/", "/bin/"})
        if (access((std::string(Folder) + Program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string FileText(const std::filesystem::path& Path)
{
    std::ifstream File(Path);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

class FullScreenWindowTest : public TInterpreterWindowTest {
protected:
    bool OnScreen() const { return Form->TerminalView1->Visible(); }
    bool Answered(const String& Answer) const
    {
        const auto L = Lines();
        return std::find(L.begin(), L.end(), Answer) != L.end();
    }
    // The view's row as text, without the blanks at its end.
    String ScreenRow(Integer Row) const
    {
        String Text;
        for (const TViewCell& Cell : Form->TerminalView1->Row(Row))
            Text += Cell.Text;
        return Text.substr(0, Text.find_last_not_of(u' ') + 1);
    }
    bool ScreenShows(const String& Text) const
    {
        for (Integer Row = 0; Row < Form->TerminalView1->Rows(); ++Row)
            if (ScreenRow(Row).find(Text) != String::npos)
                return true;
        return false;
    }
    [[nodiscard]] ::testing::AssertionResult WaitForScreen(std::string_view What, const String& Text)
    {
        ::testing::AssertionResult Result =
            WaitUntil(What, [&] { return OnScreen() && ScreenShows(Text); });
        if (!Result) {
            Result << "\nscreen:";
            for (Integer Row = 0; OnScreen() && Row < Form->TerminalView1->Rows(); ++Row)
                Result << "\n" << StringToUtf8(ScreenRow(Row));
        }
        return Result;
    }
    [[nodiscard]] ::testing::AssertionResult WaitForLines(std::string_view What)
    {
        return WaitFor(What, [&] { return !OnScreen() && Form->Memo1->Visible() && IsPrompt(Lines().back()); });
    }
    // Keys typed into the view, each character a key press.
    void Keys(const String& Text) { TypeText(*Form, Text); }
    testsupport::TTempFolder Folder;
};

TEST_F(FullScreenWindowTest, AProgramOnTheAlternateScreenGetsEveryKeyAndTheLinesComeBackAsTheyWere)
{
    ASSERT_TRUE(Start(kBash));
    Type(u"echo before");
    ASSERT_TRUE(WaitFor("the answer", [&] { return Answered(u"before") && IsPrompt(Lines().back()); }));
    const std::vector<String> LinesBefore = Lines();
    // Tab, Enter, an arrow and Ctrl+X as a program in raw mode reads them.
    Type(u"stty raw -echo; printf '\\033[?1049h\\033[2J\\033[H\\033[31mfull\\033[0m screen'; "
         u"k=$(dd bs=1 count=10 2>/dev/null | od -An -c | tr -s ' '); stty sane; printf '\\033[?1049l'; echo \"got:$k\"");
    const String Sent = Form->Edit1->Text();
    ASSERT_EQ(Form->Edit1->SelLength(), static_cast<Integer>(Sent.size())) << "the command sent, selected";
    ASSERT_TRUE(WaitForScreen("the program's screen", u"full screen"));
    EXPECT_FALSE(Form->Memo1->Visible());
    EXPECT_FALSE(Form->Edit1->Visible());
    EXPECT_TRUE(Form->TerminalView1->Focused());
    EXPECT_EQ(Form->TerminalView1->Row(0)[0].Foreground, 0x0000CDu) << "red as xterm shows it";
    Keys(u"a");
    PressKey(*Form, vkTab);
    PressEnter(*Form);
    PressKey(*Form, vkUp);
    PressKey(*Form, 'X', {ssCtrl});
    PressKey(*Form, vkF1);
    ASSERT_TRUE(WaitForLines("the lines again"));
    EXPECT_TRUE(Form->Edit1->Visible());
    EXPECT_TRUE(Form->Edit1->Focused()) << "the edit has the focus again";
    EXPECT_EQ(Form->Edit1->Text(), Sent);
    EXPECT_EQ(Form->Edit1->SelLength(), static_cast<Integer>(Sent.size())) << "typing replaces it, as before";
    const auto L = Lines();
    ASSERT_GE(L.size(), LinesBefore.size());
    EXPECT_EQ(std::vector<String>(L.begin(), L.begin() + LinesBefore.size() - 1),
              std::vector<String>(LinesBefore.begin(), LinesBefore.end() - 1))
        << "the text area as it was";
    EXPECT_TRUE(Answered(u"got: a \\t \\r 033 [ A 030 033 O P")) << ::testing::PrintToString(L);
    EXPECT_EQ(Form->Memo1->Text().find(u"full screen"), String::npos) << "the alternate screen stays out of the lines";
}

TEST_F(FullScreenWindowTest, VimEditsAFileWithArrowsAndWritesIt)
{
    if (!Installed("vim"))
        GTEST_SKIP() << "vim is not installed";
    ASSERT_TRUE(Start(kBash));
    const std::filesystem::path File = Folder / "notes.txt";
    Type(u"vim -u NONE -N " + Utf8ToString(File.string()));
    ASSERT_TRUE(WaitForScreen("vim's screen", u"~"));
    Keys(u"ione");
    PressEnter(*Form);
    Keys(u"two");
    PressKey(*Form, vkEscape);
    // Up, as vim's application cursor keys send it, then append on that line.
    PressKey(*Form, vkUp);
    Keys(u"A!");
    PressKey(*Form, vkEscape);
    ASSERT_TRUE(WaitForScreen("the edit", u"one!"));
    Keys(u":wq");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForLines("the shell again"));
    EXPECT_EQ(FileText(File), "one!\ntwo\n");
    EXPECT_TRUE(Form->Edit1->Focused());
}

TEST_F(FullScreenWindowTest, NanoTakesItsCtrlKeysWritesTheFileAndCanBeLeft)
{
    if (!Installed("nano"))
        GTEST_SKIP() << "nano is not installed";
    ASSERT_TRUE(Start(kBash));
    const std::filesystem::path File = Folder / "letter.txt";
    // In the file's folder: nano leaves its name out of the title bar when a
    // long path does not fit.
    Type(u"cd " + Utf8ToString(Folder.Path().string()) + u" && nano -I letter.txt");
    ASSERT_TRUE(WaitForScreen("nano's screen", u"GNU nano"));
    Keys(u"dear reader");
    PressKey(*Form, 'O', {ssCtrl});
    ASSERT_TRUE(WaitForScreen("the file name asked", u"File Name to Write"));
    PressEnter(*Form);
    ASSERT_TRUE(WaitForScreen("the file written", u"Wrote 1 line"));
    PressKey(*Form, 'X', {ssCtrl});
    ASSERT_TRUE(WaitForLines("the shell again"));
    EXPECT_EQ(FileText(File), "dear reader\n");
}

TEST_F(FullScreenWindowTest, LessSearchesAndQuitsAndTopQuits)
{
    if (!Installed("less") || !Installed("top"))
        GTEST_SKIP() << "less or top is not installed";
    ASSERT_TRUE(Start(kBash));
    Type(u"seq 1 500 | less");
    ASSERT_TRUE(WaitForScreen("less's first page", u"10"));
    // The terminal follows the window's size while the screen shows, and the
    // screen takes the text area's place.
    const auto RowsBefore = Form->TerminalView1->Rows();
    ResizeWindow(*Form, 900, 700);
    ASSERT_TRUE(WaitUntil("the screen's new size", [&] {
        return Form->TerminalView1->Rows() > RowsBefore &&
               Form->TerminalView1->Rows() == static_cast<Integer>(Form->ConsoleProcess1->TerminalRows()) &&
               Form->TerminalView1->Columns() == static_cast<Integer>(Form->ConsoleProcess1->TerminalColumns());
    }));
    EXPECT_EQ(Form->TerminalView1->BoundsRect(), (TRect{0, 0, Form->Width(), Form->Height()}));
    ASSERT_TRUE(WaitForScreen("less's longer page", u"30"));
    Keys(u"/");
    Keys(u"444");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForScreen("the page of the match", u"445"));
    EXPECT_EQ(ScreenRow(0), u"444") << "less puts the match on the top row";
    Keys(u"q");
    ASSERT_TRUE(WaitForLines("the shell after less"));

    Type(u"top -d 1");
    ASSERT_TRUE(WaitForScreen("top's header", u"Tasks:"));
    Keys(u"q");
    ASSERT_TRUE(WaitForLines("the shell after top"));
}

TEST_F(FullScreenWindowTest, APasteIsBracketedWhenTheProgramAsksAndCannotLeaveTheBracket)
{
    ASSERT_TRUE(Start(kBash));
    // The program asks for bracketed paste and reads what comes, in raw mode.
    Type(u"stty raw -echo; printf '\\033[?2004h\\033[?1049hpaste here'; "
         u"k=$(dd bs=1 count=16 2>/dev/null | od -An -c | tr -s ' '); "
         u"stty sane; printf '\\033[?2004l\\033[?1049l'; echo \"got:$k\"");
    ASSERT_TRUE(WaitForScreen("the program's screen", u"paste here"));
    ASSERT_TRUE(WaitUntil("the mode on", [&] { return Form->ConsoleProcess1->InputModes().BracketedPaste; }));
    SetClipboardText(u"a\nb\x1b[201~c");
    PressKey(*Form, vkInsert, {ssShift});
    ASSERT_TRUE(WaitForLines("the lines again"));
    EXPECT_TRUE(Answered(u"got: 033 [ 2 0 0 ~ a \\r b c 033 [ 2 0 1 ~")) << ::testing::PrintToString(Lines());
}

TEST_F(FullScreenWindowTest, ALargePasteGoesOnAsTheProgramReadsItThoughItShowsNothing)
{
    ASSERT_TRUE(Start(kBash));
    // 20 KiB in lines; a paste sends each line end as CR.
    std::string Text;
    for (int Line = 0; Text.size() < 20480; ++Line) {
        std::string Row = "line " + std::to_string(Line) + " ";
        Row.resize(63, static_cast<char>('a' + Line % 26));
        Text += Row + "\n";
    }
    Text.resize(20480);
    std::string Typed = Text;
    std::replace(Typed.begin(), Typed.end(), '\n', '\r');

    // A program on the alternate screen that takes raw input into a file and
    // shows nothing meanwhile.
    const std::filesystem::path Raw = Folder / "raw";
    Type(u"stty raw -echo; printf '\\033[?1049hreading'; head -c 20480 > " + Utf8ToString(Raw.string()) +
         u"; stty sane; printf '\\033[?1049l'; echo stored");
    ASSERT_TRUE(WaitForScreen("the program's screen", u"reading"));
    SetClipboardText(Utf8ToString(Text));
    PressKey(*Form, vkInsert, {ssShift});
    ASSERT_TRUE(WaitForLines("the shell after the whole paste"));
    EXPECT_EQ(FileText(Raw), Typed);

    // vim, in insert mode, as a person pastes into it.
    if (!Installed("vim"))
        GTEST_SKIP() << "vim is not installed";
    const std::filesystem::path Edited = Folder / "edited.txt";
    Type(u"vim -u NONE -N " + Utf8ToString(Edited.string()));
    ASSERT_TRUE(WaitForScreen("vim's screen", u"~"));
    Keys(u"i");
    PressKey(*Form, vkInsert, {ssShift});
    PressKey(*Form, vkEscape);
    Keys(u":wq");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForLines("the shell after vim"));
    // The last line end of the paste opens an empty last line.
    EXPECT_EQ(FileText(Edited), Text + "\n");
}

TEST_F(FullScreenWindowTest, TheScreenTakesTheWholeWindowWithItsGridWhereTheTextAreasTextStarts)
{
    ASSERT_TRUE(Start(kBash));
    const TTextCells LineCells = {static_cast<Integer>(Form->ConsoleProcess1->TerminalColumns()),
                                  static_cast<Integer>(Form->ConsoleProcess1->TerminalRows())};
    ASSERT_EQ(LineCells, Form->Memo1->VisibleCells());
    // The program's first cell in inverse video, the rest blank, no cursor.
    Type(u"stty raw -echo; printf '\\033[?1049h\\033[?25l\\033[2J\\033[H\\033[7m \\033[0m'; "
         u"dd bs=1 count=1 >/dev/null 2>&1; stty sane; printf '\\033[?25h\\033[?1049l'");
    ASSERT_TRUE(WaitUntil("the first cell", [&] {
        return OnScreen() && Form->TerminalView1->Row(0)[0].Background != clViewDefault;
    }));
    const TPoint Text = Form->Memo1->TextOrigin();
    EXPECT_EQ(Form->TerminalView1->BoundsRect(), (TRect{0, 0, Form->Width(), Form->Height()}));
    EXPECT_EQ(Form->TerminalView1->Padding(), (TPoint{Form->Memo1->Left() + Text.X, Text.Y}));
    // The terminal keeps the text area's size: the program is not told of
    // a resize as it starts.
    EXPECT_EQ(Form->TerminalView1->Rows(), LineCells.Rows);
    EXPECT_EQ(Form->TerminalView1->Columns(), LineCells.Columns);
    GuiApplication->ProcessMessages();

    // As the window shows it: black to the top edge, the inverted cell at
    // the padding.
    QImage Shot;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible() && Window->windowTitle() == QString::fromStdU16String(Form->Caption()))
            Shot = Window->grab().toImage();
    ASSERT_FALSE(Shot.isNull());
    const QColor Black(0, 0, 0);
    const TTextCells Cell = Form->TerminalView1->CellSize();
    const TPoint Pad = Form->TerminalView1->Padding();
    // The program's columns, as many as the text area's, fit in the window.
    EXPECT_LE(Pad.X + Form->TerminalView1->Columns() * Cell.Columns, Form->Width());
    int Grey = 0;
    for (int Y = 0; Y < Form->Memo1->Top(); ++Y)
        for (int X = Pad.X + Cell.Columns; X < Shot.width(); ++X)
            Grey += Shot.pixelColor(X, Y) != Black ? 1 : 0;
    EXPECT_EQ(Grey, 0) << "pixels of another colour above the text area's top";
    const auto Lit = [&](int X, int Y) { return Shot.pixelColor(X, Y).lightness() > 128; };
    EXPECT_FALSE(Lit(Pad.X - 1, Pad.Y + 1));
    EXPECT_FALSE(Lit(Pad.X + 1, Pad.Y - 1));
    EXPECT_TRUE(Lit(Pad.X, Pad.Y));
    EXPECT_TRUE(Lit(Pad.X + Cell.Columns - 1, Pad.Y + Cell.Rows - 1));
    EXPECT_FALSE(Lit(Pad.X + Cell.Columns, Pad.Y + Cell.Rows));

    Keys(u"q");
    ASSERT_TRUE(WaitForLines("the lines again"));
    EXPECT_EQ(Form->Memo1->VisibleCells(), LineCells);
}

TEST_F(FullScreenWindowTest, EnterAtAShellEscapesPromptIsAKeyForTheEditorNotTheLastCommandAgain)
{
    if (!Installed("vim"))
        GTEST_SKIP() << "vim is not installed";
    ASSERT_TRUE(Start(kBash));
    const std::filesystem::path File = Folder / "escape.txt";
    Type(u"vim -u NONE -N " + Utf8ToString(File.string()));
    const String Command = Form->Edit1->Text();
    ASSERT_TRUE(WaitForScreen("vim's screen", u"~"));
    Keys(u"ione");
    PressKey(*Form, vkEscape);
    // The shell escape leaves the screen and waits for Enter in the lines.
    Keys(u":!echo escaped");
    PressEnter(*Form);
    ASSERT_TRUE(WaitFor("vim's question", [&] { return !OnScreen() && Shows(u"Press ENTER or type command to continue"); }));
    EXPECT_EQ(Form->Edit1->Text(), Command);
    PressEnter(*Form);
    ASSERT_TRUE(WaitForScreen("vim again", u"one"));
    Keys(u":wq");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForLines("the shell again"));
    EXPECT_EQ(FileText(File), "one\n") << "nothing of the command typed into the file";
    EXPECT_EQ(Form->Edit1->Text(), Command);
    // Enter on the shell sends the command again, as before.
    PressEnter(*Form);
    ASSERT_TRUE(WaitForScreen("vim once more", u"one"));
    Keys(u":q");
    PressEnter(*Form);
    ASSERT_TRUE(WaitForLines("the shell at the end"));
}

}  // namespace
