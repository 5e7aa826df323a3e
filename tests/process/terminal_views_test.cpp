// Terminal mode's two views as the reader runs them (the parser, the views
// routing to the line view or the screen, the line assembler and a sink
// that shows what a publisher would): when the screen starts and ends, what
// the lines keep of it, the answers to a program's queries, and the modes
// kept for its keys. Each stream is read in the pieces given, as drains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineAssembler.h"
#include "TerminalLine.h"
#include "TerminalViews.h"
#include "shown_lines.h"

using namespace cps;

namespace {

int TestWidth(char32_t Char)
{
    return Char >= 0x4E00 && Char <= 0x9FFF ? 2 : 1;
}

class TTerminalFixture : public terminal_test::TShownLines, public TTerminalViewsHost {
public:
    TTerminalFixture()
    {
        Line.SetColumns(20);
        Line.SetPerformer(Views);
    }

    // One drain per piece.
    void Read(const std::vector<std::string>& Pieces)
    {
        for (const std::string& Piece : Pieces) {
            Views.OutputComing();
            std::size_t Position = 0;
            EXPECT_TRUE(Line.Feed(Piece.data(), Piece.size(), Position));
            EXPECT_EQ(Position, Piece.size());
            if (Assembler.PublishOwed())
                Assembler.EmitLine();
        }
    }
    void Read(const std::string& Piece) { Read(std::vector<std::string>{Piece}); }
    void Finish()
    {
        Line.End();
        Views.Finish();
        if (Assembler.PublishOwed())
            Assembler.EmitLine();
    }
    std::vector<std::string> ScreenRows() const
    {
        std::vector<std::string> Rows;
        const TScreenView* Screen = Views.Screen();
        for (Cardinal Row = 0; Screen && Row < Screen->Rows(); ++Row)
            Rows.push_back(Screen->RowText(Row));
        while (!Rows.empty() && Rows.back().empty())
            Rows.pop_back();
        return Rows;
    }

    // TTerminalViewsHost
    bool LeaderInFront() override
    {
        ++FrontAsked;
        return !ProgramInFront;
    }
    void Answer(std::string_view Bytes) override { Answers += Bytes; }
    bool ScreenStarted() override
    {
        ++Starts;
        return true;
    }
    bool ScreenEnded() override
    {
        ++Ends;
        return true;
    }

    bool ProgramInFront = false;
    int FrontAsked = 0;
    std::string Answers;
    int Starts = 0;
    int Ends = 0;

    TLineAssembler Assembler{*this};
    TTerminalLine Line{Assembler, *this};
    TTerminalViews Views{Line, *this, TestWidth, 20, 5};
};

using Lines = std::vector<std::string>;

TEST(TerminalViewsTest, TheAlternateScreenNeverEntersTheLines)
{
    const std::string Stream = "$ vim\r\n\033[?1049h\033[?1h\033=\033[H\033[2Jhello\033[2;1Hworld\033]0;edit\007\a";
    // Whole, and cut at every byte.
    for (std::size_t Cut = 0; Cut <= Stream.size(); ++Cut) {
        SCOPED_TRACE(Cut);
        TTerminalFixture F;
        F.Read({Stream.substr(0, Cut), Stream.substr(Cut)});
        ASSERT_NE(F.Views.Screen(), nullptr);
        EXPECT_TRUE(F.Views.Screen()->Alternate());
        EXPECT_EQ(F.ScreenRows(), (Lines{"hello", "world"}));
        EXPECT_EQ(F.Lines, (Lines{"$ vim", ""}));
        EXPECT_EQ(F.Clears, 0);
        EXPECT_EQ(F.Titles, (Lines{"edit"}));
        EXPECT_EQ(F.Bells, 1);
        F.Read("\033[?1049l\r$ ");
        EXPECT_EQ(F.Views.Screen(), nullptr);
        EXPECT_EQ(F.Lines, (Lines{"$ vim", "$ "}));
        EXPECT_EQ(F.Starts, 1);
        EXPECT_EQ(F.Ends, 1);
        EXPECT_EQ(F.FrontAsked, 0);
    }
}

TEST(TerminalViewsTest, TheLineViewContinuesWhereItWas)
{
    TTerminalFixture F;
    F.Read("one\r\ntwo\033[?1049hscreen\033[?1049l three");
    EXPECT_EQ(F.Lines, (Lines{"one", "two three"}));
    // 1047 and 47 as well.
    F.Read("\033[?1047hx\033[?1047l\033[?47hy\033[?47l!");
    EXPECT_EQ(F.Lines, (Lines{"one", "two three!"}));
    EXPECT_EQ(F.Starts, 3);
    EXPECT_EQ(F.Ends, 3);
}

TEST(TerminalViewsTest, AProgramInFrontThatAddressesRowsHasTheMainScreen)
{
    TTerminalFixture F;
    F.Read("$ top\r\n");
    F.ProgramInFront = true;
    F.Read("\033[?25l\033[H\033[2Jtop - 1\033[K\r\nTasks\033[K\r\n\r\n  PID");
    ASSERT_NE(F.Views.Screen(), nullptr);
    EXPECT_FALSE(F.Views.Screen()->Alternate());
    EXPECT_FALSE(F.Views.Screen()->Cursor().Visible);  // hidden before the screen started
    EXPECT_EQ(F.ScreenRows(), (Lines{"top - 1", "Tasks", "", "  PID"}));
    EXPECT_EQ(F.Clears, 1);  // the clear of the main screen clears the lines too
    // The next frame overwrites it; the leader is not back yet.
    F.Read("\033[Htop - 2\033[K\r\n");
    EXPECT_EQ(F.ScreenRows(), (Lines{"top - 2", "Tasks", "", "  PID"}));
    EXPECT_EQ(F.Ends, 0);
    // The leader is back in front: what the screen showed stays as lines, and
    // what comes next goes on from the cursor.
    F.ProgramInFront = false;
    F.Read("\033[?25h\033[5;1H\r\n$ ");
    EXPECT_EQ(F.Views.Screen(), nullptr);
    EXPECT_EQ(F.Lines, (Lines{"top - 2", "Tasks", "", "  PID", "", "$ "}));
    EXPECT_EQ(F.Starts, 1);
    EXPECT_EQ(F.Ends, 1);
}

TEST(TerminalViewsTest, RowsScrolledOffTheMainScreenBecomeLines)
{
    TTerminalFixture F;
    F.Read("$ log\r\n");
    F.ProgramInFront = true;
    F.Read("\033[H1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    EXPECT_EQ(F.ScreenRows(), (Lines{"3", "4", "5", "6", "7"}));
    EXPECT_EQ(F.Lines, (Lines{"$ log", "1", "2", ""}));
    // Not from a region smaller than the screen, nor from the alternate screen.
    F.Read("\033[2;4r\033[4;1H\n\033[r\033[?1049h\033[5;1H\n\n\033[?1049l");
    EXPECT_EQ(F.Lines, (Lines{"$ log", "1", "2", ""}));
    F.ProgramInFront = false;
    F.Read("$ ");
    // The cursor was above the last row: what comes goes on below it.
    EXPECT_EQ(F.Lines, (Lines{"$ log", "1", "2", "3", "5", "6", "", "7", "$ "}));
}

TEST(TerminalViewsTest, TheLeadersOwnCursorMovesStayInTheLineView)
{
    TTerminalFixture F;
    // A prompt's redraw and a clear by the shell itself.
    F.Read("$ ab\033[5;1H\033[2Acd\r\n\033[H\033[2J$ ");
    EXPECT_EQ(F.Views.Screen(), nullptr);
    EXPECT_EQ(F.Starts, 0);
    EXPECT_EQ(F.Lines, (Lines{"$ "}));
    EXPECT_EQ(F.Clears, 1);
    // A program in front that only moves within its line does not start it.
    F.ProgramInFront = true;
    F.Read("\r\033[K>>> 1\033[D2");
    EXPECT_EQ(F.Views.Screen(), nullptr);
    EXPECT_EQ(F.Lines, (Lines{">>> 2"}));
}

TEST(TerminalViewsTest, ClearByAProgramInFrontClearsOnce)
{
    TTerminalFixture F;
    F.Read("old\r\n$ clear\r\n");
    F.ProgramInFront = true;
    F.Read("\033[H\033[2J\033[3J");
    F.ProgramInFront = false;
    F.Read("$ ");
    EXPECT_EQ(F.Views.Screen(), nullptr);
    EXPECT_EQ(F.Clears, 1);
    EXPECT_EQ(F.Lines, (Lines{"$ "}));
}

TEST(TerminalViewsTest, TheEndOfTheStreamEndsTheScreen)
{
    {
        TTerminalFixture F;
        F.ProgramInFront = true;
        F.Read("\033[2;3Hmain");
        F.Finish();
        EXPECT_EQ(F.Views.Screen(), nullptr);
        EXPECT_EQ(F.Lines, (Lines{"", "  main"}));
        EXPECT_EQ(F.Ends, 1);
    }
    {
        TTerminalFixture F;
        F.Read("line\r\n\033[?1049halternate");
        F.Finish();
        EXPECT_EQ(F.Views.Screen(), nullptr);
        EXPECT_EQ(F.Lines, (Lines{"line", ""}));
        EXPECT_EQ(F.Ends, 1);
    }
}

TEST(TerminalViewsTest, AFullResetEndsTheAlternateScreen)
{
    TTerminalFixture F;
    F.Read("a\r\n\033[?1049hx\033cb");
    EXPECT_EQ(F.Views.Screen(), nullptr);
    EXPECT_EQ(F.Ends, 1);
    EXPECT_EQ(F.Clears, 1);
    EXPECT_EQ(F.Lines, (Lines{"b"}));
}

TEST(TerminalViewsTest, QueriesAreAnsweredInEitherView)
{
    struct TQuery {
        const char* Stream;
        const char* Answer;
    };
    const TQuery Queries[] = {
        {"\033[c", "\033[?62;22c"},
        {"\033[0c", "\033[?62;22c"},
        {"\033[>c", "\033[>0;10;0c"},
        {"\033[5n", "\033[0n"},
        // The line view's cursor is on the last row.
        {"abc\033[6n", "\033[5;4R"},
        {"\033[?1049h\033[3;7H\033[6n", "\033[3;7R"},
        {"\033[?1049h\033[3;7H\033[?6n", "\033[?3;7R"},
        // Origin mode: relative to the region.
        {"\033[?1049h\033[2;4r\033[?6h\033[2;1H\033[6n", "\033[2;1R"},
        // Not queries.
        {"\033[1c\033[7n\033[?5n", ""},
    };
    for (const TQuery& Query : Queries) {
        SCOPED_TRACE(Query.Stream);
        TTerminalFixture F;
        const std::string Stream = Query.Stream;
        F.Read(Stream);
        EXPECT_EQ(F.Answers, Query.Answer);
        // Cut at every byte: the same answer.
        TTerminalFixture Cut;
        std::vector<std::string> Bytes;
        for (char Byte : Stream)
            Bytes.emplace_back(1, Byte);
        Cut.Read(Bytes);
        EXPECT_EQ(Cut.Answers, Query.Answer);
    }
}

TEST(TerminalViewsTest, KeyModesAreKeptInEitherView)
{
    TTerminalFixture F;
    F.Read("\033[?1h\033=\033[?2004h");
    EXPECT_TRUE(F.Views.InputModes().ApplicationCursorKeys);
    EXPECT_TRUE(F.Views.InputModes().ApplicationKeypad);
    EXPECT_TRUE(F.Views.InputModes().BracketedPaste);
    F.Read("\033[?1049h\033[?1l\033>");
    EXPECT_FALSE(F.Views.InputModes().ApplicationCursorKeys);
    EXPECT_FALSE(F.Views.InputModes().ApplicationKeypad);
    EXPECT_TRUE(F.Views.InputModes().BracketedPaste);
    F.Read("\033c");
    EXPECT_FALSE(F.Views.InputModes().BracketedPaste);
}

TEST(TerminalViewsTest, ChangedRowsAreTakenOncePerDrain)
{
    TTerminalFixture F;
    Cardinal First = 0;
    Cardinal Count = 0;
    F.Read("lines");
    EXPECT_FALSE(F.Views.TakeChanges(First, Count));  // no screen
    F.Read("\033[?1049h");
    ASSERT_TRUE(F.Views.TakeChanges(First, Count));
    EXPECT_EQ(First, 0u);
    EXPECT_EQ(Count, 5u);
    F.Read("\033[3;1Hx\033[4;1Hy");
    ASSERT_TRUE(F.Views.TakeChanges(First, Count));
    EXPECT_EQ(First, 0u);  // the cursor left the top row
    EXPECT_EQ(Count, 4u);
    EXPECT_FALSE(F.Views.TakeChanges(First, Count));
}

}  // namespace
