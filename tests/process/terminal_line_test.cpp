// Terminal mode's line assembly as the reader runs it (the terminal parser,
// the line view as its performer, the line assembler and a sink that shows
// what a publisher would), against the lines a terminal shows for the same
// stream; each case whole, cut in two at every byte, and byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineAssembler.h"
#include "TerminalLine.h"
#include "shown_lines.h"

using namespace cps;
using namespace std::string_literals;

namespace {

using terminal_test::TShownLines;

// The width of the terminal the cases run on, unless one says another.
constexpr Cardinal kColumns = 200;

TShownLines Assemble(const std::vector<std::string>& Pieces, Cardinal Columns)
{
    TShownLines Shown;
    TLineAssembler Assembler(Shown);
    TTerminalLine Terminal(Assembler, Shown);
    Terminal.SetColumns(Columns);
    for (const std::string& Piece : Pieces) {
        std::size_t Position = 0;
        EXPECT_TRUE(Terminal.Feed(Piece.data(), Piece.size(), Position));
        EXPECT_EQ(Position, Piece.size());
        // The reader publishes at the end of a drain.
        if (Assembler.PublishOwed())
            Assembler.EmitLine();
    }
    Terminal.End();
    if (Assembler.PublishOwed())
        Assembler.EmitLine();
    if (Shown.Lines.empty())
        Shown.Lines.emplace_back();  // nothing shown: one empty line
    return Shown;
}

struct TCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Lines;
    std::vector<std::string> Titles = {};
    int Clears = 0;
    int Bells = 0;
    Cardinal Columns = kColumns;
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::string Repeated(std::size_t Count, char C) { return std::string(Count, C); }
std::string Letters(std::size_t Count)
{
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I)
        Text += static_cast<char>('a' + I % 26);
    return Text;
}
const std::string k250 = Letters(250);

const std::string kLongCsi = "ab\x1b[" + std::string(5000, '1') + "xc";
const std::string kLongOsc = "ab\x1b]0;" + std::string(5000, 'a') + "\x07" "c";

const std::vector<TCase> Cases{
    // What a line shows of colours and modes: nothing.
    {"colours", "red \x1b[31mred\x1b[0m \x1b[1;38;5;196mbold\x1b[m", {"red red bold"}},
    {"colours with sub-parameters", "a\x1b[38:2:1:2:3mb", {"ab"}},
    {"private modes", "\x1b[?2004ha\x1b[?25l\x1b[?1049hb\x1b[>4;1mc", {"abc"}},
    {"rows and scrolling", "a\x1b[2A\x1b[3B\x1b[1;24r\x1b[5;7Hb\x1b[Lc", {"abc"}},
    // Erase in line.
    {"erase to the end", "abcdef\r\x1b[3C\x1b[K", {"abc"}},
    {"erase to the end by 0", "abcdef\x1b[3D\x1b[0K", {"abc"}},
    {"erase from the start", "abcdef\x1b[3D\x1b[1K", {"    ef"}},
    {"erase the line", "abcdef\r\x1b[2Kxy", {"xy"}},
    {"erase the line keeps the column", "abcdef\x1b[3D\x1b[2K", {"   "}},
    {"erase from the start at the end", "abc\x1b[1K", {"   "}},
    // From the line's end there is nothing to erase, also where the cursor
    // waits at a full row's edge or stands behind a wide character.
    {"erase at the end erases nothing", "abc\x1b[Kdef\x1b[0K", {"abcdef"}},
    {"erase at a full row's edge", "0123456789\x1b[Kab\x1b[K", {"0123456789ab"}, {}, 0, 0, 10},
    {"erase behind a wide character", "ab\xe4\xb8\xad\x1b[Kc", {"ab\xe4\xb8\xad" "c"}},
    {"a wrapped row erased from its start, then again", Repeated(15, 'a') + "\x1b[6D\x1b[K\x1b[Kb", {Repeated(10, 'a') + "b"}, {}, 0, 0, 10},
    {"erase with an intermediate is no erase", "abc\r\x1b[1$K", {"abc"}},
    {"erase of an unknown kind", "abc\r\x1b[5K", {"abc"}},
    // The cursor within the line.
    {"forward fills with blanks", "ab\x1b[3Cc", {"ab   c"}},
    {"forward by default one", "ab\x1b[C\x1b[0Cc", {"ab  c"}},
    {"back", "abcd\x1b[2DX", {"abXd"}},
    {"back stops at the start", "ab\x1b[9DX", {"Xb"}},
    {"column", "abcdef\x1b[3GX\x1b[GY", {"YbXdef"}},
    {"column beyond the end", "ab\x1b[6Gx", {"ab   x"}},
    {"backspace by characters", "x\xc3\xa9\xc3\xa9\b\bY", {"xY\xc3\xa9"}},
    {"overwrite by characters", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\r\xc3\xa9x", {"\xc3\xa9x\xe2\x82\xac"}},
    {"columns count characters", "\xc3\xa9t\xc3\xa9\x1b[2DX", {"\xc3\xa9X\xc3\xa9"}},
    // Save and restore the cursor.
    {"save and restore", "abc\x1b" "7def\x1b" "8X", {"abcXef"}},
    {"save and restore by CSI", "spin: \x1b[s/\x1b[u-\x1b[ux", {"spin: x"}},
    // Controls a terminal does not show.
    {"BEL rings and shows nothing", "ab\x07" "cd", {"abcd"}, {}, 0, 1},
    {"NUL shows nothing", "ab\x00" "cd"s, {"abcd"}},
    {"other C0 controls and DEL show nothing", "a\x01" "b\x0e" "c\x0f" "d\x7f" "e", {"abcde"}},
    {"C0 inside a sequence acts", "abc\x1b[2\bDX", {"Xbc"}},
    {"C0 inside a title shows nothing", "A\x1b]0;ti\ttle\x07" "B", {"AB"}, {"title"}},
    // New lines.
    {"next line", "one\x1b" "Etwo", {"one", "two"}},
    {"index", "one\x1b" "Dtwo", {"one", "two"}},
    {"vertical tab and form feed", "a\vb\fc", {"a", "b", "c"}},
    // Clearing.
    {"erase in display keeps the column", "one\ntwo\x1b[2Jthree", {"   three"}, {}, 1},
    {"erase of the scroll-back", "one\r\x1b[3Jtwo", {"two"}, {}, 1},
    {"home then erase below", "one\x1b[H\x1b[Jtwo", {"two"}, {}, 1},
    {"home, colours, erase below", "one\x1b[1;1H\x1b[m\x1b[0Jtwo", {"two"}, {}, 1},
    {"clear is one clear", "one\x1b[H\x1b[2J\x1b[3Jtwo", {"two"}, {}, 1},
    {"two clears with text between", "one\r\x1b[2Jtwo\r\x1b[2Jthree", {"three"}, {}, 2},
    {"the pseudo console's start", "\x1b[2J\x1b[m\x1b[H\x1b]0;cmd.exe\x07" "C:\\>", {"C:\\>"}, {"cmd.exe"}, 1},
    {"erase below elsewhere is no clear", "one\x1b[5;1H\x1b[Jtwo", {"onetwo"}},
    {"erase below after text is no clear", "\x1b[Hx\x1b[Jy", {"xy"}},
    {"erase above is no clear", "one\x1b[1Jtwo", {"onetwo"}},
    {"reset", "one\x1b" "ctwo", {"two"}, {}, 1},
    // Titles.
    {"title ended by BEL", "a\x1b]0;my title\x07" "b", {"ab"}, {"my title"}},
    {"title ended by ST", "a\x1b]2;t\xc3\xa9\x1b\\b", {"ab"}, {"t\xc3\xa9"}},
    {"icon name is no title", "a\x1b]1;icon\x07" "b", {"ab"}},
    {"other commands", "a\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\b\x1b]52;c;YWJj\x07", {"alinkb"}},
    {"C1 OSC and ST", "a\xc2\x9d" "0;c1 \xc2\xa2\xc2\x9c" "b", {"ab"}, {"c1 \xc2\xa2"}},
    // Other strings, C1 controls, broken sequences.
    {"C1 CSI", "a\xc2\x9b" "31mb\xc2\x9b" "2Dc", {"cb"}},
    {"C1 next line", "a\xc2\x85" "b", {"a", "b"}},
    {"Latin-1 characters", "\xc2\xa2\xc2\xa0x\xc2\xbf", {"\xc2\xa2\xc2\xa0x\xc2\xbf"}},
    {"bytes of no character show as U+FFFD", "a\xc3" "b\xa1\xff\xe2\x82\x1b[m", {"a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}},
    {"and never join a cell beside them", "e\xa1\r\xc3", {"\xef\xbf\xbd\xef\xbf\xbd"}},
    {"DCS, SOS, PM, APC", "a\x1bPq#0;2;0;0;0#0~~\x1b\\b\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x07\x1b\\" "c", {"abc"}},
    {"two-byte forms", "a\x1b(Bb\x1b=c\x1b>d\x1bMe\x1b#8f", {"abcdef"}},
    {"cancelled", "a\x1b[3\x18" "b\x1b]0;x\x1a" "c", {"abc"}},
    {"control sequence broken by UTF-8", "a\x1b[1;2\xc3\xa9", {"a\xc3\xa9"}},
    {"overlong control sequence", kLongCsi, {"abc"}},
    {"overlong title", kLongOsc, {"abc"}},
    // Tab stops.
    {"tab to the next stop", "a\tb", {"a       b"}},
    {"tab writes nothing", "abcdefghij\r\tX", {"abcdefghXj"}},
    {"tab stops at the last column", Repeated(30, '\t') + "X", {Repeated(199, ' ') + "X"}},
    {"tab stop set", "\x1b[4G\x1bH\ra\tX", {"a  X"}},
    {"tab stop cleared", "\x1b[9G\x1b[g\ra\tX", {"a" + Repeated(15, ' ') + "X"}},
    {"all tab stops cleared", "\x1b[3g\tX", {Repeated(199, ' ') + "X"}},
    {"tabs forward and back", "\x1b[2Ia\x1b[2Zb", {Repeated(8, ' ') + "b" + Repeated(7, ' ') + "a"}},
    {"a reset restores the stops", "\x1b[3g\x1b" "c\tX", {"        X"}, {}, 1},
    // The right margin.
    {"forward stops at the last column", "abc\x1b[300CX", {"abc" + Repeated(196, ' ') + "X"}},
    {"right-aligned text", "\x1b[999C\x1b[5Dright", {Repeated(194, ' ') + "right"}},
    {"column stops at the last", "\x1b[300GY", {Repeated(199, ' ') + "Y"}},
    // Cells: wide characters take two, combining marks none.
    {"a wide character half overwritten", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\rX", {"X \xe6\x96\x87\xe5\xad\x97"}},
    {"back over wide characters", "\xe4\xb8\xad\xe6\x96\x87\b\bZ", {"\xe4\xb8\xadZ "}},
    {"tab after a wide character", "\xe4\xb8\xad\tT", {"\xe4\xb8\xad      T"}},
    {"the second half overwritten", "abc\xe4\xb8\xad" "def\x1b[5GZ", {"abc Zdef"}},
    {"emoji take two", "\xf0\x9f\x98\x80\rX", {"X "}},
    {"a combining mark stays with its character", "e\xcc\x81" "abc\x1b[2GY", {"e\xcc\x81Ybc"}},
    {"a mark added over the line", "abc\x1b[2G\xcc\x81", {"a\xcc\x81" "bc"}},
    {"marks of a wide character in order", "\xe4\xb8\xad\xcc\x81x\x1b[2D\xcc\x82", {"\xe4\xb8\xad\xcc\x81\xcc\x82x"}},
    {"a mark with nothing before it", "\xcc\x81" "ab", {"ab"}},
    {"a mark at a row's start", k250 + "\r\xcc\x81", {k250}},
    {"a wide character at the margin wraps", Repeated(199, 'a') + "\xe4\xb8\xad", {Repeated(199, 'a') + " \xe4\xb8\xad"}},
    // Insert, delete and erase characters.
    {"delete characters", "abcdef\x1b[3D\x1b[2P", {"abcf"}},
    {"insert characters", "abcdef\x1b[3D\x1b[2@XY", {"abcXYdef"}},
    {"erase characters", "abcdef\x1b[3D\x1b[2X", {"abc  f"}},
    {"insert pushes past the margin", Repeated(199, 'x') + "y\r\x1b[@", {" " + Repeated(199, 'x')}},
    {"insert moves a wide character to the margin whole", Repeated(17, 'a') + "\xe4\xb8\xadx\r\x1b[@",
     {" " + Repeated(17, 'a') + "\xe4\xb8\xad"}, {}, 0, 0, 20},
    {"and text written after it follows the row", Repeated(17, 'a') + "\xe4\xb8\xadx\x1b[G0123456\x1b[@789ABCDEFGHIJ ",
     {"0123456789ABCDEFGHIJ "}, {}, 0, 0, 20},
    {"delete splits no wide character", "a\xe4\xb8\xad" "b\x1b[3G\x1b[P", {"a b"}},
    {"a wide character no row can hold is not shown",
     "a\xe4\xb8\xad\xcc\x81" "b\r\xe4\xb8\xadx", {"a\xcc\x81x"}, {}, 0, 0, 1},
    // A line longer than the width has rows.
    {"carriage return goes to the row's start", k250 + "\rX", {k250.substr(0, 200) + "X" + k250.substr(201)}},
    {"text that fills a row waits to wrap", Letters(200) + "\rX", {"X" + Letters(200).substr(1)}},
    {"backspace from a row's start goes back into the row before", k250 + "\r\bY", {k250.substr(0, 199) + "Y" + k250.substr(200)}},
    {"column within the row", k250 + "\x1b[5GZ", {k250.substr(0, 204) + "Z" + k250.substr(205)}},
    {"erase in the row", k250 + "\r\x1b[10C\x1b[K", {k250.substr(0, 210)}},
    {"erase in an earlier row", Repeated(100, 'a') + "\x1b" "7" + Repeated(200, 'b') + "\x1b" "8\x1b[K",
     {Repeated(100, 'a') + Repeated(100, ' ') + Repeated(100, 'b')}},
    {"erase the whole of an earlier row", Repeated(100, 'a') + "\x1b" "7" + Repeated(200, 'b') + "\x1b" "8\x1b[2K",
     {Repeated(200, ' ') + Repeated(100, 'b')}},
    {"delete in an earlier row", Repeated(100, 'a') + "\x1b" "7" + Repeated(200, 'b') + "\x1b" "8\x1b[3P",
     {Repeated(100, 'a') + Repeated(97, 'b') + "   " + Repeated(100, 'b')}},
    {"the cursor moves stop at the row's end", k250 + "\r\x1b[300CX", {k250 + Repeated(149, ' ') + "X"}},
    // With the controls of a line and UTF-8.
    {"mixed", "abc\bX\x1b[31m\tY\rZ\x1b[1C\xe2\x82\xac\x1b[K\nnext", {"Zb\xe2\x82\xac", "next"}},
    {"plain text", "plain \xe2\x82\xac text", {"plain \xe2\x82\xac text"}},
};

class TerminalLineCase : public ::testing::TestWithParam<TCase> {};

TEST_P(TerminalLineCase, ShowsWhatATerminalShows)
{
    const TCase& Case = GetParam();
    const TShownLines Whole = Assemble({Case.Input}, Case.Columns);
    EXPECT_EQ(Whole.Lines, Case.Lines);
    EXPECT_EQ(Whole.Titles, Case.Titles);
    EXPECT_EQ(Whole.Clears, Case.Clears);
    EXPECT_EQ(Whole.Bells, Case.Bells);
}

TEST_P(TerminalLineCase, ACutAnywhereChangesNothing)
{
    const TCase& Case = GetParam();
    const std::string& Input = Case.Input;
    for (std::size_t Cut = 1; Cut < Input.size(); ++Cut) {
        const TShownLines Shown = Assemble({Input.substr(0, Cut), Input.substr(Cut)}, Case.Columns);
        ASSERT_EQ(Shown.Lines, Case.Lines) << "cut at " << Cut;
        ASSERT_EQ(Shown.Titles, Case.Titles) << "cut at " << Cut;
        ASSERT_EQ(Shown.Clears, Case.Clears) << "cut at " << Cut;
    }
    std::vector<std::string> Bytes;
    for (const char Byte : Input)
        Bytes.emplace_back(1, Byte);
    const TShownLines Shown = Assemble(Bytes, Case.Columns);
    EXPECT_EQ(Shown.Lines, Case.Lines);
    EXPECT_EQ(Shown.Bells, Case.Bells);
}

INSTANTIATE_TEST_SUITE_P(Streams, TerminalLineCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) {
                             std::string Name;
                             for (const char C : std::string(Info.param.Name))
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

}  // namespace
