// The screen view: a table of streams, each read whole and cut at every
// byte, against the screen they leave at 10 columns and 4 rows (its rows'
// text and the cursor); the rendition of cells; the rows reported changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPerformer.h"
#include "TerminalParser.h"
#include "TerminalScreen.h"

using namespace cps;

namespace {

constexpr Cardinal kColumns = 10;
constexpr Cardinal kRows = 4;

struct TScreenCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Rows;  // from the top; rows left out are blank
    Cardinal Row;
    Cardinal Column;
};

// The widths of the characters the cases use: the CJK ideographs are wide,
// the combining diacritical marks take no cell.
int TestWidth(char32_t Char)
{
    if (Char >= 0x4E00 && Char <= 0x9FFF)
        return 2;
    return Char >= 0x300 && Char <= 0x36F ? 0 : 1;
}

// Reads Input into Screen in pieces of Piece bytes (0: whole).
void Read(TTerminalScreen& Screen, const std::string& Input, std::size_t Piece = 0)
{
    TScreenPerformer Performer(Screen, TestWidth);
    TTerminalParser Parser;
    const std::size_t Step = Piece == 0 ? Input.size() : Piece;
    for (std::size_t Start = 0; Start < Input.size(); Start += Step) {
        const std::size_t Size = std::min(Step, Input.size() - Start);
        std::size_t Position = 0;
        ASSERT_TRUE(Parser.Feed(Input.data() + Start, Size, Position, Performer));
        ASSERT_EQ(Position, Size);
    }
    Parser.End(Performer);
}

std::vector<std::string> RowsOf(const TTerminalScreen& Screen)
{
    std::vector<std::string> Rows;
    for (Cardinal Row = 0; Row < Screen.Rows(); ++Row)
        Rows.push_back(Screen.RowText(Row));
    while (!Rows.empty() && Rows.back().empty())
        Rows.pop_back();
    return Rows;
}

const TScreenCase kCases[] = {
    {"text", "abc", {"abc"}, 0, 3},
    {"wraps at the edge", "0123456789AB", {"0123456789", "AB"}, 1, 2},
    {"a full row waits to wrap: CR stays on it", "0123456789\rX", {"X123456789"}, 0, 1},
    {"a full row waits to wrap: LF goes down in the last column", "0123456789\nX", {"0123456789", "         X"}, 1, 9},
    {"a full row waits to wrap: BS steps back onto its last column", "0123456789\bX", {"012345678X"}, 0, 9},
    {"without auto-wrap the last column is overwritten", "\033[?7l0123456789AB", {"012345678B"}, 0, 9},
    {"LF at the bottom scrolls", "1\r\n2\r\n3\r\n4\r\n5", {"2", "3", "4", "5"}, 3, 1},
    {"CUP", "\033[2;3HX", {"", "  X"}, 1, 3},
    {"CUP defaults and stops at the edges", "\033[;5HA\033[99;99HB", {"    A", "", "", "         B"}, 3, 9},
    {"HVP", "\033[3;2fX", {"", "", " X"}, 2, 2},
    {"CUU CUD CUF CUB", "\033[3;5H\033[AU\033[2BD\033[3CR\033[20DL", {"", "    U", "", "L    D   R"}, 3, 1},
    {"CUU stops at the top", "\033[5Ax", {"x"}, 0, 1},
    {"CHA VPA CNL CPL", "\033[5GA\033[3dB\033[EC\033[2FD", {"    A", "D", "     B", "C"}, 1, 1},
    {"HPA VPR HPR", "\033[4`A\033[2eB\033[2aC", {"   A", "", "    B  C"}, 2, 8},
    {"ED below", "abcdefghij\r\nklm\033[1;4H\033[J", {"abc"}, 0, 3},
    {"ED above", "abcdef\r\nghijkl\033[2;3H\033[1J", {"", "   jkl"}, 1, 2},
    {"ED all", "abc\r\ndef\033[2J", {}, 1, 3},
    {"EL to the end", "abcdef\033[4G\033[K", {"abc"}, 0, 3},
    {"EL to the cursor", "abcdef\033[3G\033[1K", {"   def"}, 0, 2},
    {"EL all", "abcdef\r\nx\033[A\033[2K", {"", "x"}, 0, 1},
    {"ECH", "abcdef\033[3D\033[2X", {"abc  f"}, 0, 3},
    {"ICH", "abcdef\033[4G\033[2@XY", {"abcXYdef"}, 0, 5},
    {"ICH pushes cells off the edge", "0123456789\033[1G\033[3@", {"   0123456"}, 0, 0},
    {"DCH", "abcdef\033[3D\033[2P", {"abcf"}, 0, 3},
    {"IL", "1\r\n2\r\n3\r\n4\033[2;5H\033[L", {"1", "", "2", "3"}, 1, 0},
    {"DL", "1\r\n2\r\n3\r\n4\033[2H\033[2M", {"1", "4"}, 1, 0},
    {"IL outside the region does nothing", "1\r\n2\r\n3\r\n4\033[1;2r\033[4H\033[L", {"1", "2", "3", "4"}, 3, 0},
    {"LF scrolls the region only", "\033[2;3rA\r\nB\r\nC\r\nD", {"A", "C", "D"}, 2, 1},
    {"RI at the region's top scrolls it down", "\033[2;3r\033[2;1HX\033M\033MY", {"", " Y"}, 1, 2},
    {"RI at the screen's top", "a\r\nb\033[H\033Mc", {"c", "a", "b"}, 0, 1},
    {"SU", "1\r\n2\r\n3\r\n4\033[S", {"2", "3", "4"}, 3, 1},
    {"SD", "1\r\n2\r\n3\r\n4\033[2T", {"", "", "1", "2"}, 3, 1},
    {"a region of one row is refused", "1\r\n2\033[2;2r\r\n\r\n\r\nx", {"2", "", "", "x"}, 3, 1},
    {"IND and NEL", "ab\033Dc\033Ed", {"ab", "  c", "d"}, 2, 1},
    {"NEL as C1", "ab\xc2\x85" "c", {"ab", "c"}, 1, 1},
    {"TAB to the next stop", "a\tb", {"a       b"}, 0, 9},
    {"TAB stops at the last column", "\t\tX", {"         X"}, 0, 9},
    {"HTS sets a stop", "\033[3G\033H\r\tX", {"  X"}, 0, 3},
    {"TBC clears them all", "\033[3g\tX", {"         X"}, 0, 9},
    {"CBT", "\033[9G\033[ZX", {"X"}, 0, 1},
    {"DECSC and DECRC", "abc\0337def\0338X", {"abcXef"}, 0, 4},
    {"CSI s and CSI u", "abc\033[sdef\033[uX", {"abcXef"}, 0, 4},
    {"DECRC without a save goes home", "abc\0338X", {"Xbc"}, 0, 1},
    {"origin mode addresses the region", "\033[2;3r\033[?6h\033[1;1HX\033[9;1HY", {"", "X", "Y"}, 2, 1},
    {"insert mode", "abc\r\033[4hX\033[4lY", {"XYbc"}, 0, 2},
    {"DEC line drawing", "\033(0lqk\033(Bq", {"\u250c\u2500\u2510q"}, 0, 4},
    {"SO and SI with G1", "\033)0q\016q\017q", {"q\u2500q"}, 0, 3},
    {"wide characters", "\u4e2d\u6587", {"\u4e2d\u6587"}, 0, 4},
    {"half a wide character overwritten", "\u4e2d\u6587\u5b57\rX", {"X \u6587\u5b57"}, 0, 1},
    {"a wide character's second half overwritten", "\u4e2d\u6587\033[2GX", {" X\u6587"}, 0, 2},
    {"a wide character at the last column wraps", "012345678\u4e2d", {"012345678", "\u4e2d"}, 1, 2},
    {"a combining mark joins its cell", "e\u0301x", {"e\u0301x"}, 0, 2},
    {"insert inside a wide character", "\u4e2dx\033[2G\033[@", {"   x"}, 0, 1},
    {"insert before a wide character moves it", "\u4e2dx\r\033[@", {" \u4e2dx"}, 0, 0},
    {"delete before a wide character moves it", "x\u4e2dy\r\033[P", {"\u4e2dy"}, 0, 0},
    {"delete of a wide character's first half", "x\u4e2dy\033[2G\033[P", {"x y"}, 0, 1},
    {"delete of a wide character's second half", "x\u4e2dy\033[3G\033[P", {"x y"}, 0, 2},
    {"a combining mark joins a wide character", "\u4e2d\u0301", {"\u4e2d\u0301"}, 0, 2},
    {"a combining mark at a row's start is dropped", "\r\n\u0301x", {"", "x"}, 1, 1},
    {"unknown sequences are dropped whole", "a\033[?999;5zb\033P1$q\033\\c\033]52;c;xx\007d\033[>4;2me", {"abcde"}, 0, 5},
    {"DECSET 1049 keeps the main screen", "main\033[?1049halt\033[2;2Hx\033[?1049l", {"main"}, 0, 4},
    {"the alternate screen starts blank", "main\033[?1049h", {}, 0, 4},
    {"DECSET 47 switches only", "main\033[?47hx\033[?47l", {"main"}, 0, 5},
    {"DECSET 1047 clears it on leaving", "\033[?1047hx\033[?1047l\033[?1047h", {}, 0, 1},
    {"RIS", "abc\033[?7l\033c0123456789A", {"0123456789", "A"}, 1, 1},
    {"REP", "a\033[3b", {"aaaa"}, 0, 4},
    {"REP after a control repeats nothing", "a\r\033[3b", {"a"}, 0, 0},
    {"DECALN", "\033#8", {"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"}, 0, 0},
    {"DECSTR keeps the cells and the cursor", "abc\033[?7l\033[!p0123456789AB", {"abc0123456", "789AB"}, 1, 5},
};

TEST(TerminalScreenTest, EachStreamLeavesItsScreen)
{
    for (const TScreenCase& Case : kCases) {
        for (std::size_t Piece : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(Case.Name) + (Piece == 1 ? " (one byte at a time)" : ""));
            TTerminalScreen Screen(kColumns, kRows);
            Read(Screen, Case.Input, Piece);
            EXPECT_EQ(RowsOf(Screen), Case.Rows);
            EXPECT_EQ(Screen.Cursor().Row, Case.Row);
            EXPECT_EQ(Screen.Cursor().Column, Case.Column);
        }
    }
}

TEST(TerminalScreenTest, WideCharactersTakeTwoCells)
{
    TTerminalScreen Screen(kColumns, kRows);
    Read(Screen, "a\u4e2d");
    const auto Row = Screen.Row(0);
    EXPECT_EQ(Row[1].Char, U'\u4e2d');
    EXPECT_EQ(Row[1].Width, 2);
    EXPECT_EQ(Row[2].Width, 0);
    EXPECT_EQ(Screen.CellText(0, 1), "\u4e2d");
    EXPECT_EQ(Screen.CellText(0, 2), "");
    // Erasing either half erases both.
    Read(Screen, "\033[3G\033[X");
    EXPECT_EQ(Screen.RowText(0), "a");
}

TEST(TerminalScreenTest, RenditionOfEachCell)
{
    TTerminalScreen Screen(kColumns, kRows);
    Read(Screen, "\033[1;3;4;7;31;42mA\033[0mB\033[38;5;200mC\033[38;2;1;2;3mD\033[48:2::4:5:6mE"
                 "\033[2;24mF\033[22;27;23mG\033[91;104mH\033[39;49mI\033[4;4:0mJ");
    const auto Row = Screen.Row(0);
    const TCellAttributes All{caBold, caItalic, caUnderline, caInverse};
    EXPECT_EQ(Row[0].Attributes, All);
    EXPECT_EQ(Row[0].Foreground, TScreenColor::Indexed(1));
    EXPECT_EQ(Row[0].Background, TScreenColor::Indexed(2));
    EXPECT_EQ(Row[1].Attributes, TCellAttributes{});
    EXPECT_EQ(Row[1].Foreground, TScreenColor{});
    EXPECT_EQ(Row[2].Foreground, TScreenColor::Indexed(200));
    EXPECT_EQ(Row[3].Foreground, TScreenColor::Rgb(1, 2, 3));
    EXPECT_EQ(Row[4].Background, TScreenColor::Rgb(4, 5, 6));
    EXPECT_EQ(Row[5].Attributes, (TCellAttributes{caFaint}));
    EXPECT_EQ(Row[6].Attributes, TCellAttributes{});
    EXPECT_EQ(Row[7].Foreground, TScreenColor::Indexed(9));
    EXPECT_EQ(Row[7].Background, TScreenColor::Indexed(12));
    EXPECT_EQ(Row[8].Foreground, TScreenColor{});
    EXPECT_EQ(Row[8].Background, TScreenColor{});
    EXPECT_EQ(Row[9].Attributes, TCellAttributes{});
}

TEST(TerminalScreenTest, BrokenColoursAreIgnored)
{
    TTerminalScreen Screen(kColumns, kRows);
    // Out of range, cut short, an unknown kind: the colour stays, and what
    // follows a kind that cannot be read is not taken for attributes.
    Read(Screen, "\033[31m\033[38;5;300mA\033[38;2;1;2mB\033[38;7;1mC");
    const auto Row = Screen.Row(0);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Row[I].Foreground, TScreenColor::Indexed(1)) << I;
        EXPECT_EQ(Row[I].Attributes, TCellAttributes{}) << I;
    }
}

TEST(TerminalScreenTest, ErasedCellsTakeTheBackground)
{
    TTerminalScreen Screen(kColumns, kRows);
    Read(Screen, "ab\033[44;1m\033[2J\033[K");
    for (Cardinal Row = 0; Row < kRows; ++Row) {
        EXPECT_EQ(Screen.Row(Row)[5].Background, TScreenColor::Indexed(4));
        EXPECT_EQ(Screen.Row(Row)[5].Attributes, TCellAttributes{});
    }
}

TEST(TerminalScreenTest, CursorVisibility)
{
    TTerminalScreen Screen(kColumns, kRows);
    Read(Screen, "\033[?25l");
    EXPECT_FALSE(Screen.Cursor().Visible);
    Read(Screen, "\033[?25h");
    EXPECT_TRUE(Screen.Cursor().Visible);
}

TEST(TerminalScreenTest, RowsChangedAreReportedOnce)
{
    TTerminalScreen Screen(kColumns, kRows);
    Cardinal First = 0;
    Cardinal Count = 0;
    ASSERT_TRUE(Screen.TakeChanges(First, Count));  // all of it, at the start
    EXPECT_FALSE(Screen.TakeChanges(First, Count));

    Read(Screen, "\033[2;1Hab\033[3;1Hc");
    ASSERT_TRUE(Screen.TakeChanges(First, Count));
    EXPECT_EQ(First, 0u);  // the cursor left the top row
    EXPECT_EQ(Count, 3u);
    EXPECT_FALSE(Screen.TakeChanges(First, Count));

    Read(Screen, "\033[4;1H\n");  // a scroll moves every row
    ASSERT_TRUE(Screen.TakeChanges(First, Count));
    EXPECT_EQ(First, 0u);
    EXPECT_EQ(Count, kRows);
}

TEST(TerminalScreenTest, ResizeKeepsTheTopLeftAndTheCursorRow)
{
    TTerminalScreen Screen(kColumns, kRows);
    Read(Screen, "1\r\n2\r\n3\r\n4567\u4e2d");
    Screen.Resize(5, 2);
    EXPECT_EQ(RowsOf(Screen), (std::vector<std::string>{"3", "4567"}));
    EXPECT_EQ(Screen.Cursor().Row, 1u);
    EXPECT_EQ(Screen.Cursor().Column, 4u);
    Screen.Resize(12, 5);
    Read(Screen, "\033[5;12Hz");
    EXPECT_EQ(RowsOf(Screen), (std::vector<std::string>{"3", "4567", "", "", "           z"}));
}

TEST(TerminalScreenTest, CombiningMarksOutliveTheirStoreBeingCompacted)
{
    TTerminalScreen Screen(kColumns, kRows);
    std::string Input;
    for (int I = 0; I < 20000; ++I)
        Input += (I % 2 == 0 ? "\r" : "\ra") + std::string("\u0301\u0302");
    Read(Screen, Input);
    EXPECT_EQ(Screen.RowText(0), "a\u0301\u0302");
}

}  // namespace
