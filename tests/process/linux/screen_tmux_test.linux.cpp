// The screen against tmux on crafted streams: each stream read by the screen
// and shown by tmux in a window of the same size must leave the same text in
// every row, the same cursor and the same rendition.
#include <gtest/gtest.h>

#include <string>

#include <platform/CharacterWidth.h>

#include "ScreenComparison.h"
#include "ScreenPerformer.h"
#include "TerminalParser.h"
#include "TerminalScreen.h"
#include "Tmux.h"

using namespace cps;

namespace {

struct TStream {
    const char* Name;
    std::string Bytes;
};

// Rows of numbered text, to be scrolled, erased and edited.
std::string Filled(int Rows)
{
    std::string Text;
    for (int Row = 0; Row < Rows; ++Row)
        Text += (Row == 0 ? "" : "\r\n") + std::string("row ") + std::to_string(Row) + " abcdefghijklmnop";
    return Text;
}

const TStream kStreams[] = {
    {"wrap and scroll", std::string(100, 'w') + "\r\n" + std::string(50, 'x') + "\n\n\n\n\n\n\n\ny"},
    {"a full row waits to wrap", "0123456789012345678901234567890123456789\rX\033[2;40HY\033[3;40HZ\b\bB"},
    {"tab at a full row", "\033[1;40HQ\tR\r\n\tS\tT\033[5G\033H\r\tU"},
    {"cursor moves stop at the edges", "\033[99;99HA\033[99AB\033[99DC\033[99BD\033[99CE"},
    {"CHA VPA CNL CPL HPA", "\033[5GA\033[3dB\033[EC\033[2FD\033[7`E\033[0G\033[0dF"},
    {"erase in display and line", Filled(8) + "\033[3;5H\033[J\033[2;8H\033[1K\033[1;4H\033[K\033[5;1H\033[1J"},
    {"ECH ICH DCH", Filled(4) + "\033[1;3H\033[4X\033[2;3H\033[5@\033[3;3H\033[6P\033[4;38H\033[9@"},
    {"IL and DL in a region", Filled(10) + "\033[3;8r\033[4;2H\033[2L\033[6;1H\033[3M\033[r\033[9;1H\033[L"},
    {"scrolling a region", Filled(10) + "\033[2;6r\033[6;1H\n\n\033[2;1H\033M\033M\033[2S\033[T\033[r"},
    {"IND RI NEL", Filled(3) + "\033[1;1H\033M\033M\033[10;5H\033D\033D\033E\033Ez"},
    {"origin mode", Filled(10) + "\033[3;7r\033[?6h\033[HA\033[99;1HB\033[2;5HC\033[?6l\033[HD\033[r"},
    {"save and restore", "\033[31;1mabc\0337\033[0mdef\033[5;5H\0338X\033[10;10H\033[sY\033[1;1H\033[uZ"},
    {"insert mode and auto-wrap off", "abcdef\r\033[4hXY\033[4l\033[2;1H\033[?7l" + std::string(60, 'n') + "END\033[?7h"},
    {"tab stops", "\033[3g\033[1;5H\033H\033[1;13H\033H\r\tA\tB\tC\r\n\tD\033[1;13H\033[g\r\n\t\tE\033[3;40H\033[ZF"},
    // (Not ASCII over a wide character's second half: tmux's fast path for
    // ASCII leaves the character's first half standing there.)
    {"wide characters", "a\u4e2d\u6587b\r\n\u4e2d\u6587\u5b57\rX\r\n\u4e2d\u6587\033[2G\u5b57\r\n" +
                            std::string(39, '.') + "\u4e2d\r\n\033[5;1H\u4e2d\u6587\033[2@"},
    {"combining marks", "e\u0301a\u0308\r\n\u4e2d\u0301x\r\n" + std::string(40, 'q') + "\u0301"},
    {"rendition", "\033[1mB\033[2mF\033[3mI\033[4mU\033[7mR\033[0m.\033[31;42mc\033[91;104mC\033[38;5;123;48;5;45mx"
                  "\033[38;2;10;20;30;48;2;40;50;60my\033[22;23;24;27;39;49mn\033[1;7m\033[0K"},
    {"erase with a background", Filled(3) + "\033[44m\033[2;5H\033[K\033[3;1H\033[2X\033[1;3H\033[@\033[0m"},
    {"DEC line drawing", "\033(0lqqk\r\nx  x\r\nmqqj\033(B q\033)0\016lqk\017lqk"},
    {"alternate screen", Filled(5) + "\033[?1049h\033[Halt\033[3;3Hscreen\033[?1049l\033[?47hx\033[?47l"},
    {"cursor hidden", "\033[?25lhidden"},
    {"REP", "ab\033[5b\r\n-\033[38b"},
    {"unknown sequences", "a\033[?1000;1006h\033[>4;2mb\033P+q544e\033\\c\033]10;?\007d\033[5i\033[=1ce"},
    {"full reset", Filled(5) + "\033[31m\033[?6h\033c" + "after"},
};

TEST(ScreenTmuxTest, CraftedStreamsLeaveTheScreenTmuxShows)
{
    if (!tmuxtest::TmuxAvailable())
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    for (const TStream& Stream : kStreams) {
        SCOPED_TRACE(Stream.Name);
        TTerminalScreen Screen(40, 12);
        TScreenPerformer Performer(Screen, CharacterWidth);
        TTerminalParser Parser;
        std::size_t Position = 0;
        Parser.Feed(Stream.Bytes.data(), Stream.Bytes.size(), Position, Performer);
        EXPECT_TRUE(tmuxtest::AgreesWithTmux(Screen, Stream.Bytes));
    }
}

}  // namespace
