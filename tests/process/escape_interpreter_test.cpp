// The escape-sequence interpreter against a small line model: each kind of
// sequence, cut at every byte, malformed and endless ones, mixed with CR, BS,
// TAB and UTF-8 text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EscapeInterpreter.h"
#include "LineAssembler.h"
#include "TerminalLine.h"

using namespace cps;
using namespace std::string_literals;

namespace {

// What the interpreter gave, with neighbouring text joined (a cut between
// two reads may split a text run, never a sequence).
class TRecorder : public TTerminalActions {
public:
    std::vector<std::string> Events;

    bool Text(char* Data, std::size_t Size, std::size_t& Done) override
    {
        EXPECT_GT(Size, 0u);
        if (!Events.empty() && Events.back().rfind("T:", 0) == 0)
            Events.back().append(Data, Size);
        else
            Events.push_back("T:" + std::string(Data, Size));
        Done = Size;
        return true;
    }
    void EraseInLine(int Mode) override { Events.push_back("K" + std::to_string(Mode)); }
    void CursorForward(Cardinal Count) override { Events.push_back("C" + std::to_string(Count)); }
    void CursorBack(Cardinal Count) override { Events.push_back("D" + std::to_string(Count)); }
    void CursorToColumn(Cardinal Column) override { Events.push_back("G" + std::to_string(Column)); }
    bool ClearOutput() override
    {
        Events.push_back("clear");
        return true;
    }
    bool Title(const char* Data, std::size_t Size) override
    {
        Events.push_back("title:" + std::string(Data, Size));
        return true;
    }
};

// A byte that is no part of a whole UTF-8 character stands for itself, as
// kRawByte + its value.
constexpr char32_t kRawByte = 0x110000;

std::u32string Utf32(const std::string& Bytes)
{
    std::u32string Result;
    for (std::size_t I = 0; I < Bytes.size();) {
        const auto Lead = static_cast<unsigned char>(Bytes[I]);
        const std::size_t Length = Lead < 0x80 ? 1 : Lead < 0xC2 ? 0 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
        bool Whole = Length > 0 && I + Length <= Bytes.size();
        char32_t Code = Length == 1 ? Lead : Lead & (0x7F >> Length);
        for (std::size_t K = 1; Whole && K < Length; ++K) {
            const auto Trail = static_cast<unsigned char>(Bytes[I + K]);
            Whole = (Trail & 0xC0) == 0x80;
            Code = (Code << 6) | (Trail & 0x3F);
        }
        Result += Whole ? Code : kRawByte + Lead;
        I += Whole ? Length : 1;
    }
    return Result;
}

std::string Utf8(const std::u32string& Text)
{
    std::string Result;
    for (const char32_t Code : Text) {
        if (Code >= kRawByte) {
            Result += static_cast<char>(Code - kRawByte);
        } else if (Code < 0x80) {
            Result += static_cast<char>(Code);
        } else if (Code < 0x800) {
            Result += static_cast<char>(0xC0 | (Code >> 6));
            Result += static_cast<char>(0x80 | (Code & 0x3F));
        } else {
            Result += static_cast<char>(0xE0 | (Code >> 12));
            Result += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Result += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }
    return Result;
}

// A line terminal: CR, LF, BS and TAB as the reader applies them, the line
// edits by columns (characters), a clear starting the output afresh.
struct TScreen {
    std::vector<std::u32string> Lines{U""};
    std::size_t Column = 0;
    std::vector<std::string> Titles;
    int Clears = 0;

    void Put(char32_t Code)
    {
        std::u32string& Line = Lines.back();
        if (Line.size() < Column)
            Line.resize(Column, U' ');
        if (Column < Line.size())
            Line[Column] = Code;
        else
            Line += Code;
        ++Column;
    }
    void Apply(const std::string& Event)
    {
        if (Event.rfind("T:", 0) == 0) {
            for (const char32_t Code : Utf32(Event.substr(2))) {
                if (Code == U'\r') {
                    Column = 0;
                } else if (Code == U'\n') {
                    Lines.emplace_back();
                    Column = 0;
                } else if (Code == U'\b') {
                    Column -= Column > 0;
                } else if (Code == U'\t') {
                    for (int I = 0; I < 8; ++I)
                        Put(U' ');
                } else {
                    Put(Code == 0 || Code == 7 ? U' ' : Code);
                }
            }
        } else if (Event == "clear") {
            Lines.assign(1, U"");
            Column = 0;
            ++Clears;
        } else if (Event.rfind("title:", 0) == 0) {
            Titles.push_back(Event.substr(6));
        } else {
            const auto Value = static_cast<std::size_t>(std::stoul(Event.substr(1)));
            std::u32string& Line = Lines.back();
            switch (Event[0]) {
            case 'K':
                if (Value == 0 && Column < Line.size())
                    Line.resize(Column);
                else if (Value == 1)
                    Line.replace(0, std::min(Column + 1, Line.size()), std::min(Column + 1, Line.size()), U' ');
                else if (Value == 2)
                    Line.assign(Column, U' ');
                break;
            case 'C': Column += Value; break;
            case 'D': Column -= std::min(Column, Value); break;
            case 'G': Column = Value; break;
            }
            // The line holds every column up to the cursor.
            if (Line.size() < Column)
                Line.resize(Column, U' ');
        }
    }
    std::vector<std::string> Text() const
    {
        std::vector<std::string> Result;
        for (const std::u32string& Line : Lines)
            Result.push_back(Utf8(Line));
        return Result;
    }
};

void Feed(TEscapeInterpreter& Interpreter, std::string Piece, TTerminalActions& Actions)
{
    std::size_t Position = 0;
    EXPECT_TRUE(Interpreter.Feed(Piece.data(), Piece.size(), Position, Actions));
    EXPECT_EQ(Position, Piece.size());
}

std::vector<std::string> Interpret(const std::vector<std::string>& Pieces)
{
    TEscapeInterpreter Interpreter;
    TRecorder Recorder;
    for (const std::string& Piece : Pieces)
        Feed(Interpreter, Piece, Recorder);
    return Recorder.Events;
}

TScreen Render(const std::vector<std::string>& Events)
{
    TScreen Screen;
    for (const std::string& Event : Events)
        Screen.Apply(Event);
    return Screen;
}

struct TCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Lines;
    std::vector<std::string> Titles = {};
    int Clears = 0;
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::string kEndlessCsi = "\x1b[" + std::string(300, '1') + "x";
const std::string kEndlessOsc = "\x1b]0;" + std::string(5000, 'a');

const std::vector<TCase> Cases{
    // Colours and modes are dropped whole.
    {"sgr", "red \x1b[31mred\x1b[0m \x1b[1;38;5;196mbold\x1b[m", {"red red bold"}},
    {"sgr with sub-parameters", "a\x1b[38:2:1:2:3mb", {"ab"}},
    {"private modes", "\x1b[?2004ha\x1b[?25l\x1b[?1049hb\x1b[>4;1mc", {"abc"}},
    {"cursor rows and scrolling", "a\x1b[2A\x1b[3B\x1b[1;24r\x1b[5;7Hb\x1b[Lc", {"abc"}},
    // Erase in line.
    {"erase to the end", "abcdef\r\x1b[3C\x1b[K", {"abc"}},
    {"erase to the end by default 0", "abcdef\x1b[3D\x1b[0K", {"abc"}},
    {"erase from the start", "abcdef\x1b[3D\x1b[1K", {"    ef"}},
    {"erase the line", "abcdef\r\x1b[2Kxy", {"xy"}},
    {"erase with an intermediate is no erase", "abc\r\x1b[1$K", {"abc"}},
    {"erase of an unknown kind", "abc\r\x1b[5K", {"abc"}},
    // Cursor within the line.
    {"forward fills with blanks", "ab\x1b[3Cc", {"ab   c"}},
    {"forward at the end", "ab\x1b[2C", {"ab  "}},
    {"erase the line keeps the column", "abcdef\x1b[3D\x1b[2K", {"   "}},
    {"erase from the start at the end", "abc\x1b[1K", {"   "}},
    {"backspace by characters", "x\xc3\xa9\xc3\xa9\b\bY", {"xY\xc3\xa9"}},
    {"overwrite by characters", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\r\xc3\xa9x", {"\xc3\xa9x\xe2\x82\xac"}},
    {"overwrite with a wider character", "abc\r\xe2\x82\xac", {"\xe2\x82\xac" "bc"}},
    {"forward by default one", "ab\x1b[C\x1b[0Cc", {"ab  c"}},
    {"back", "abcd\x1b[2DX", {"abXd"}},
    {"back stops at the start", "ab\x1b[9DX", {"Xb"}},
    {"column", "abcdef\x1b[3GX\x1b[GY", {"YbXdef"}},
    {"column beyond the end", "ab\x1b[6Gx", {"ab   x"}},
    {"columns count characters", "\xc3\xa9t\xc3\xa9\x1b[2DX", {"\xc3\xa9X\xc3\xa9"}},
    {"huge counts are bounded", "ab\x1b[99999999999Dc", {"cb"}},
    // Clearing.
    {"erase in display", "one\ntwo\x1b[2Jthree", {"three"}, {}, 1},
    {"erase of the scrollback", "one\x1b[3Jtwo", {"two"}, {}, 1},
    {"home then erase below", "one\x1b[H\x1b[Jtwo", {"two"}, {}, 1},
    {"home, colours, erase below", "one\x1b[1;1H\x1b[m\x1b[0Jtwo", {"two"}, {}, 1},
    {"clear's own order", "one\x1b[H\x1b[2J\x1b[3Jtwo", {"two"}, {}, 2},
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
    {"no number", "a\x1b];x\x07\x1b]x;y\x07" "b", {"ab"}},
    {"C1 OSC and ST", "a\xc2\x9d" "0;c1 \xc2\xa2\xc2\x9c" "b", {"ab"}, {"c1 \xc2\xa2"}},
    // C1 controls in UTF-8, and the characters that share their lead.
    {"C1 CSI", "a\xc2\x9b" "31mb\xc2\x9b" "2Dc", {"cb"}},
    {"C1 without a sequence", "a\xc2\x84\xc2\x9c" "b", {"ab"}},
    {"Latin-1 characters", "\xc2\xa2\xc2\xa0x\xc2\xbf", {"\xc2\xa2\xc2\xa0x\xc2\xbf"}},
    {"lead before a sequence", "\xc2\x1b[31mx", {"\xc2x"}},
    // Other strings and two-byte forms.
    {"DCS", "a\x1bPq#0;2;0;0;0#0~~\x1b\\b", {"ab"}},
    {"SOS, PM, APC", "a\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x07" "b", {"ab"}},
    {"two-byte forms", "a\x1b(Bb\x1b" "7c\x1b" "8d\x1b=e\x1b>f\x1bMg\x1b#8h", {"abcdefgh"}},
    // Broken sequences drop no text after them.
    {"escape before a line end", "a\x1b\nb", {"a", "b"}},
    {"control sequence broken by a line end", "a\x1b[12\nb", {"a", "b"}},
    {"control sequence broken by UTF-8", "a\x1b[1;2\xc3\xa9", {"a\xc3\xa9"}},
    {"control string broken by a line end", "a\x1b]0;title\nb", {"a", "b"}},
    {"control string broken by a sequence", "a\x1b]0;t\x1b[31mb", {"ab"}},
    {"cancelled", "a\x1b[3\x18" "b\x1b]0;x\x1a" "c", {"abc"}},
    {"escape escape", "a\x1b\x1b[31mb", {"ab"}},
    {"DEL inside is ignored", "a\x1b[3\x7f" "1mb", {"ab"}},
    {"parameter after an intermediate", "abc\x1b[ 2K", {"abc"}},
    {"endless control sequence",
     kEndlessCsi,
     {std::string(300 - (TEscapeInterpreter::kMaxSequence - 2), '1') + "x"}},
    {"endless control string",
     kEndlessOsc,
     {std::string(5000 - (TEscapeInterpreter::kMaxControlString - 4), 'a')}},
    // With the controls of a line and UTF-8.
    {"mixed", "abc\bX\x1b[31m\tY\rZ\x1b[1C\xe2\x82\xac\x1b[K\nnext", {"Zb\xe2\x82\xac", "next"}},
    {"NUL and BEL", "a\x00" "b\x07" "c\x1b[1Dd"s, {"a b d"}},
    {"tab after erase", "abcdefghijk\r\x1b[2K\tx", {"        x"}},
    {"no escape in pipe mode text", "plain \xe2\x82\xac text", {"plain \xe2\x82\xac text"}},
};

class EscapeInterpreterCase : public ::testing::TestWithParam<TCase> {};

TEST_P(EscapeInterpreterCase, RendersAsALineTerminalShowsIt)
{
    const TCase& Case = GetParam();
    const std::vector<std::string> Whole = Interpret({Case.Input});
    const TScreen Screen = Render(Whole);
    EXPECT_EQ(Screen.Text(), Case.Lines);
    EXPECT_EQ(Screen.Titles, Case.Titles);
    EXPECT_EQ(Screen.Clears, Case.Clears);
    for (const std::string& Event : Whole) {
        if (Event.rfind("T:", 0) == 0) {
            EXPECT_EQ(Event.find('\x1b'), std::string::npos) << Event;
        }
    }
}

TEST_P(EscapeInterpreterCase, ACutAnywhereChangesNothing)
{
    const std::string& Input = GetParam().Input;
    const std::vector<std::string> Whole = Interpret({Input});
    for (std::size_t Cut = 1; Cut < Input.size(); ++Cut)
        ASSERT_EQ(Interpret({Input.substr(0, Cut), Input.substr(Cut)}), Whole) << "cut at " << Cut;
    std::vector<std::string> Bytes;
    for (const char Byte : Input)
        Bytes.emplace_back(1, Byte);
    EXPECT_EQ(Interpret(Bytes), Whole);
}

// The reader's own parts: the interpreter in front of the line assembler,
// with what a publisher would show.
class TShownLines : public TLineSink, public TTerminalEvents {
public:
    std::vector<std::string> Lines;
    std::vector<std::string> Titles;
    int Clears = 0;

    void LineChanging(std::size_t) override {}
    void LineMoving(std::size_t, std::size_t) override {}
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override
    {
        if (StartsOnNewLine || Lines.empty())
            Lines.emplace_back(Line);
        else
            Lines.back() = Line;
    }
    void LineEnded() override {}
    void OutputCleared() override
    {
        Lines.clear();
        ++Clears;
    }
    void TitleChanged(std::string_view Title) override { Titles.emplace_back(Title); }
};

TShownLines Assemble(const std::vector<std::string>& Pieces)
{
    TShownLines Shown;
    TLineAssembler Assembler(Shown);
    Assembler.SetCharacterCells(true);
    TTerminalLine Terminal(Assembler, Shown);
    for (std::string Piece : Pieces) {
        std::size_t Position = 0;
        EXPECT_TRUE(Terminal.Feed(Piece.data(), Piece.size(), Position));
        EXPECT_EQ(Position, Piece.size());
    }
    Terminal.End();
    if (Assembler.PublishOwed())
        Assembler.EmitLine();
    if (Shown.Lines.empty())
        Shown.Lines.emplace_back();  // nothing shown: one empty line
    return Shown;
}

TEST_P(EscapeInterpreterCase, TheReadersLineAssemblyShowsWhatTheModelShows)
{
    const TCase& Case = GetParam();
    const TShownLines Whole = Assemble({Case.Input});
    EXPECT_EQ(Whole.Lines, Case.Lines);
    EXPECT_EQ(Whole.Titles, Case.Titles);
    EXPECT_EQ(Whole.Clears, Case.Clears);
    std::vector<std::string> Bytes;
    for (const char Byte : Case.Input)
        Bytes.emplace_back(1, Byte);
    EXPECT_EQ(Assemble(Bytes).Lines, Case.Lines);
}

INSTANTIATE_TEST_SUITE_P(Sequences, EscapeInterpreterCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) {
                             std::string Name;
                             for (const char C : std::string(Info.param.Name))
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

TEST(EscapeInterpreter, TheEndGivesAHeldLeadByteAsTextAndDropsASequence)
{
    for (const auto& [Input, Expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"x\xc2", {"T:x\xc2"}},
             {"x\x1b[3", {"T:x"}},
             {"x\x1b]0;t", {"T:x"}},
         }) {
        TEscapeInterpreter Interpreter;
        TRecorder Recorder;
        Feed(Interpreter, Input, Recorder);
        EXPECT_TRUE(Interpreter.End(Recorder));
        EXPECT_EQ(Recorder.Events, Expected);
        Feed(Interpreter, "\x9b" "a", Recorder);  // read afresh: no C1 of the old lead
        EXPECT_EQ(Recorder.Events.back().substr(Recorder.Events.back().size() - 2), "\x9b" "a");
    }
}

TEST(EscapeInterpreter, ResetForgetsASequenceBegun)
{
    TEscapeInterpreter Interpreter;
    TRecorder Recorder;
    Feed(Interpreter, "a\x1b[3", Recorder);
    Interpreter.Reset();
    Feed(Interpreter, "1mb", Recorder);
    EXPECT_EQ(Recorder.Events, (std::vector<std::string>{"T:a1mb"}));
}

// A consumer that takes Limit bytes of text, then raises or stops.
class TFailingConsumer : public TRecorder {
public:
    std::size_t Limit = 0;
    bool Raise = true;
    bool Text(char* Data, std::size_t Size, std::size_t& Done) override
    {
        const std::size_t Taken = std::min(Size, Limit);
        if (Taken > 0)
            TRecorder::Text(Data, Taken, Done);
        Done = Taken;
        Limit -= Taken;
        if (Taken == Size)
            return true;
        if (Raise)
            throw std::runtime_error("consumer");
        return false;
    }
    bool ClearOutput() override
    {
        TRecorder::ClearOutput();
        if (Raise)
            throw std::runtime_error("clear");
        return true;
    }
};

TEST(EscapeInterpreter, AfterAnExceptionOrAStopTheStreamResumesBehindWhatWasTaken)
{
    std::string Input = "ab\x1b[31mcd\x1b[2Jef";
    for (const bool Raise : {true, false}) {
        SCOPED_TRACE(Raise);
        TEscapeInterpreter Interpreter;
        TFailingConsumer Consumer;
        Consumer.Raise = Raise;
        Consumer.Limit = 3;
        std::size_t Position = 0;
        std::size_t Rounds = 0;
        // Each round takes what the consumer allows, then goes on from there.
        while (Position < Input.size() && ++Rounds < 20) {
            try {
                if (Interpreter.Feed(Input.data(), Input.size(), Position, Consumer))
                    break;
            } catch (const std::runtime_error&) {
            }
            Consumer.Limit = 1;
        }
        EXPECT_EQ(Position, Input.size());
        EXPECT_EQ(Consumer.Events, (std::vector<std::string>{"T:abcd", "clear", "T:ef"}));
    }
}

}  // namespace
