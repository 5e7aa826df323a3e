// The terminal parser against a performer that records its calls: each state
// of the DEC/ANSI machine, the controls that act from any state, cancels,
// bounds, C1 controls in UTF-8 and characters cut by a read, each case also
// cut in two at every byte and fed byte by byte.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TerminalParser.h"

using namespace cps;
using namespace std::string_literals;

namespace {

std::string Hex(unsigned char Byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[Byte >> 4], kDigits[Byte & 15]};
}

std::string Describe(const TTerminalSequence& Sequence)
{
    std::string Text;
    if (Sequence.Private != 0)
        Text += Sequence.Private;
    for (int I = 0; I < Sequence.ParameterCount; ++I) {
        if (I > 0)
            Text += Sequence.IsSubParameter(I) ? ':' : ';';
        Text += std::to_string(Sequence.Parameters[I]);
    }
    Text += ' ';
    Text += Sequence.IntermediateText();
    Text += Sequence.Final;
    return Text;
}

// The calls as text, neighbouring text and data joined (a read may cut a
// run of text anywhere, never a sequence).
class TRecorder : public TTerminalPerformer {
public:
    std::vector<std::string> Calls;

    bool Print(std::string_view Text) override
    {
        EXPECT_FALSE(Text.empty());
        Join("print ", Text);
        return true;
    }
    bool Execute(unsigned char Control) override
    {
        Calls.push_back("execute " + Hex(Control));
        return true;
    }
    bool CsiDispatch(const TTerminalSequence& Sequence) override
    {
        Calls.push_back("csi " + Describe(Sequence));
        return true;
    }
    bool EscDispatch(const TTerminalSequence& Sequence) override
    {
        EXPECT_EQ(Sequence.ParameterCount, 0);
        Calls.push_back("esc " + std::string(Sequence.IntermediateText()) + Sequence.Final);
        return true;
    }
    bool OscDispatch(std::string_view Data) override
    {
        Calls.push_back("osc " + std::string(Data));
        return true;
    }
    bool DcsHook(const TTerminalSequence& Sequence) override
    {
        Calls.push_back("hook " + Describe(Sequence));
        return true;
    }
    bool DcsPut(std::string_view Data) override
    {
        EXPECT_FALSE(Data.empty());
        Join("put ", Data);
        return true;
    }
    bool DcsUnhook() override
    {
        Calls.push_back("unhook");
        return true;
    }

private:
    void Join(const std::string& Kind, std::string_view Data)
    {
        if (!Calls.empty() && Calls.back().rfind(Kind, 0) == 0)
            Calls.back().append(Data);
        else
            Calls.push_back(Kind + std::string(Data));
    }
};

std::vector<std::string> Parse(const std::vector<std::string>& Pieces, bool End = true)
{
    TTerminalParser Parser;
    TRecorder Recorder;
    for (const std::string& Piece : Pieces) {
        std::size_t Position = 0;
        EXPECT_TRUE(Parser.Feed(Piece.data(), Piece.size(), Position, Recorder));
        EXPECT_EQ(Position, Piece.size());
    }
    if (End) {
        EXPECT_TRUE(Parser.End(Recorder));
    }
    return Recorder.Calls;
}

struct TCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Calls;
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::string kLongCsi = "\x1b[" + std::string(5000, '1') + "xY";
const std::string kLongOsc = "\x1b]0;" + std::string(5000, 'a') + "\x07Z";
std::string ManyParameters()
{
    std::string Input = "\x1b[";
    for (int I = 1; I <= 40; ++I)
        Input += std::to_string(I) + ";";
    return Input + "m";
}
std::string FirstParameters(int Count)
{
    std::string Text = "csi ";
    for (int I = 1; I <= Count; ++I)
        Text += std::to_string(I) + (I < Count ? ";" : "");
    return Text + " m";
}

const std::vector<TCase> Cases{
    // Ground: text in runs, C0 controls executed, DEL ignored.
    {"text and controls", "ab\rc\n\x00\x07\x08\t\x7f" "d"s,
     {"print ab", "execute 0d", "print c", "execute 0a", "execute 00", "execute 07", "execute 08", "execute 09",
      "print d"}},
    {"UTF-8 text", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe4\xb8\xad", {"print \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe4\xb8\xad"}},
    {"bytes of no character", "\xff\x80" "a\xe2\x82\n", {"print \xff\x80" "a\xe2\x82", "execute 0a"}},
    {"a second byte out of its lead's range", "\xf4\xa4" "a\xe0\x80" "b\xf0\x80\x80" "c\xed\xa0", {"print \xf4\xa4" "a\xe0\x80" "b\xf0\x80\x80" "c\xed\xa0"}},
    {"Latin-1 characters share the C1 lead", "\xc2\xa2\xc2\xa0x\xc2\xbf", {"print \xc2\xa2\xc2\xa0x\xc2\xbf"}},
    {"a lone C1 lead", "\xc2" "a\xc2\x1b[m", {"print \xc2" "a\xc2", "csi  m"}},
    // Escape and its intermediates.
    {"escape forms", "\x1b" "7\x1b" "8\x1b(B\x1b#8\x1b" "c\x1b\\", {"esc 7", "esc 8", "esc (B", "esc #8", "esc c", "esc \\"}},
    {"C0 inside an escape acts", "\x1b\n7", {"execute 0a", "esc 7"}},
    {"escape escape", "\x1b\x1b[1m", {"csi 1 m"}},
    // Control sequences.
    {"parameters", "\x1b[1;22;333m\x1b[m\x1b[;5H", {"csi 1;22;333 m", "csi  m", "csi 0;5 H"}},
    {"sub-parameters", "\x1b[38:2:1:2:3;1m", {"csi 38:2:1:2:3;1 m"}},
    {"private marker", "\x1b[?25l\x1b[>4;1m", {"csi ?25 l", "csi >4;1 m"}},
    {"intermediates", "\x1b[1 q\x1b[!p", {"csi 1  q", "csi  !p"}},
    {"C0 inside a sequence acts and it goes on", "abc\x1b[2\bDX", {"print abc", "execute 08", "csi 2 D", "print X"}},
    {"cancel", "a\x1b[3\x18" "b\x1b[3\x1a" "c", {"print a", "execute 18", "print b", "execute 1a", "print c"}},
    {"DEL inside is ignored", "\x1b[3\x7f" "1m", {"csi 31 m"}},
    {"a marker after parameters", "\x1b[1?mx", {"print x"}},
    {"a parameter after an intermediate", "\x1b[ 2Kx", {"print x"}},
    {"too many intermediates", "\x1b[1 !\"qx\x1b(!\"By", {"print xy"}},
    {"values are bounded", "\x1b[99999999C", {"csi 65535 C"}},
    {"parameters past the last kept", ManyParameters(), {FirstParameters(TTerminalSequence::kMaxParameters)}},
    {"overlong, ignored up to its final", kLongCsi, {"print Y"}},
    {"UTF-8 abandons a sequence", "\x1b[1;2\xc3\xa9\x1b[1\xc2\xa2", {"print \xc3\xa9\xc2\xa2"}},
    // Operating system commands.
    {"OSC ended by BEL", "\x1b]0;my title\x07", {"osc 0;my title"}},
    {"OSC ended by ST", "\x1b]2;t\xc3\xa9\xc2\xa2\x1b\\", {"osc 2;t\xc3\xa9\xc2\xa2"}},
    {"C0 inside an OSC is ignored", "A\x1b]0;ti\ttle\nx\x07" "B", {"print A", "osc 0;titlex", "print B"}},
    {"OSC cut off by a sequence", "\x1b]0;t\x1b[31mb", {"csi 31 m", "print b"}},
    {"OSC cancelled", "\x1b]0;x\x18" "c", {"execute 18", "print c"}},
    {"overlong OSC is ignored", kLongOsc, {"print Z"}},
    // C1 controls in UTF-8.
    {"C1 CSI, OSC and ST", "\xc2\x9b" "31m\xc2\x9d" "0;c1\xc2\x9c", {"csi 31 m", "osc 0;c1"}},
    {"C1 controls as their escape forms", "\xc2\x84\xc2\x85\xc2\x88\xc2\x8d\xc2\x9c", {"esc D", "esc E", "esc H", "esc M", "esc \\"}},
    {"C1 inside a sequence", "\x1b[12\xc2\x9b" "3m", {"csi 3 m"}},
    // Device control strings.
    {"DCS", "\x1bP1;2|da\tta\r\n\x1b\\x", {"hook 1;2 |", "put da\tta\r\n", "unhook", "print x"}},
    {"DCS in C1", "\xc2\x90q#0~\xc2\x9c", {"hook  q", "put #0~", "unhook"}},
    {"DCS with UTF-8 data", "\x1bPq\xc3\xa9\xc2\xa2\x1b\\", {"hook  q", "put \xc3\xa9\xc2\xa2", "unhook"}},
    {"DCS cancelled", "\x1bPqab\x18" "c", {"hook  q", "put ab", "unhook", "execute 18", "print c"}},
    {"DCS cut off by a sequence", "\x1bP$qm\x1b[1m", {"hook  $q", "put m", "unhook", "csi 1 m"}},
    {"controls in a DCS header are ignored", "\x1bP1\n2;?q\x1b\\", {}},
    {"DCS header ignored", "\x1bP1 2q ab\x1b\\" "c\x1bP1?q\x1b\\", {"print c"}},
    {"DCS private", "\x1bP>|x\x1b\\", {"hook > |", "put x", "unhook"}},
    // The other strings.
    {"SOS, PM, APC", "\x1bXs\x1b\\\x1b^p\a\n\x1b\\\x1b_a\xc3\xa9\xc2\x9c" "b", {"print b"}},
    {"a string cut off by ESC", "\x1b_abc\x1b" "7", {"esc 7"}},
};

class TerminalParserCase : public ::testing::TestWithParam<TCase> {};

TEST_P(TerminalParserCase, CallsThePerformerAsTheStreamSays)
{
    const TCase& Case = GetParam();
    EXPECT_EQ(Parse({Case.Input}), Case.Calls);
}

TEST_P(TerminalParserCase, ACutAnywhereChangesNothing)
{
    const TCase& Case = GetParam();
    const std::string& Input = Case.Input;
    // Before the stream ends too: a cut holds back no more than the whole
    // does (a character whose rest may still come).
    const std::vector<std::string> Unended = Parse({Input}, false);
    for (std::size_t Cut = 1; Cut < Input.size(); ++Cut) {
        ASSERT_EQ(Parse({Input.substr(0, Cut), Input.substr(Cut)}), Case.Calls) << "cut at " << Cut;
        ASSERT_EQ(Parse({Input.substr(0, Cut), Input.substr(Cut)}, false), Unended) << "cut at " << Cut;
    }
    std::vector<std::string> Bytes;
    for (const char Byte : Input)
        Bytes.emplace_back(1, Byte);
    EXPECT_EQ(Parse(Bytes), Case.Calls);
    EXPECT_EQ(Parse(Bytes, false), Unended);
}

INSTANTIATE_TEST_SUITE_P(Streams, TerminalParserCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) {
                             std::string Name;
                             for (const char C : std::string(Info.param.Name))
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

TEST(TerminalParser, TheEndPrintsAHeldCharacterAsItIsAndUnhooksADcs)
{
    for (const auto& [Input, Expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"x\xe2\x82", {"print x\xe2\x82"}},
             {"x\xc2", {"print x\xc2"}},
             {"x\x1b[3", {"print x"}},
             {"x\x1b]0;t", {"print x"}},
             {"\x1bPqab", {"hook  q", "put ab", "unhook"}},
         }) {
        TTerminalParser Parser;
        TRecorder Recorder;
        std::size_t Position = 0;
        EXPECT_TRUE(Parser.Feed(Input.data(), Input.size(), Position, Recorder));
        EXPECT_TRUE(Parser.End(Recorder));
        EXPECT_EQ(Recorder.Calls, Expected);
        // Read afresh: nothing of the old state.
        const std::string Next = "\x82\xac" "a";
        Position = 0;
        Recorder.Calls.clear();
        EXPECT_TRUE(Parser.Feed(Next.data(), Next.size(), Position, Recorder));
        EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"print \x82\xac" "a"}));
    }
}

TEST(TerminalParser, ResetForgetsASequenceBegun)
{
    TTerminalParser Parser;
    TRecorder Recorder;
    const std::string First = "a\x1b[3";
    const std::string Second = "1mb";
    std::size_t Position = 0;
    Parser.Feed(First.data(), First.size(), Position, Recorder);
    Parser.Reset();
    Position = 0;
    Parser.Feed(Second.data(), Second.size(), Position, Recorder);
    EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"print a1mb"}));
}

// A performer that stops or raises at each call of a kind, once.
class TInterrupting : public TRecorder {
public:
    bool Raise = false;
    std::string Kind;
    bool Print(std::string_view Text) override { return TRecorder::Print(Text) && Go("print"); }
    bool Execute(unsigned char Control) override { return TRecorder::Execute(Control) && Go("execute"); }
    bool CsiDispatch(const TTerminalSequence& Sequence) override
    {
        return TRecorder::CsiDispatch(Sequence) && Go("csi");
    }
    bool OscDispatch(std::string_view Data) override { return TRecorder::OscDispatch(Data) && Go("osc"); }

private:
    bool Go(const std::string& Call)
    {
        if (Call != Kind)
            return true;
        Kind.clear();
        if (Raise)
            throw std::runtime_error(Call);
        return false;
    }
};

TEST(TerminalParser, AfterAStopOrAnExceptionTheStreamResumesBehindTheByteThatLedToIt)
{
    const std::string Input = "ab\n\x1b[31mcd\x1b]0;t\x07" "ef";
    const std::vector<std::string> Whole = Parse({Input});
    for (const bool Raise : {false, true}) {
        for (const std::string Kind : {"print", "execute", "csi", "osc"}) {
            SCOPED_TRACE(Kind + (Raise ? " raises" : " stops"));
            TTerminalParser Parser;
            TInterrupting Performer;
            Performer.Raise = Raise;
            Performer.Kind = Kind;
            std::size_t Position = 0;
            bool Interrupted = false;
            try {
                Interrupted = !Parser.Feed(Input.data(), Input.size(), Position, Performer);
            } catch (const std::runtime_error&) {
                Interrupted = true;
            }
            EXPECT_TRUE(Interrupted);
            EXPECT_LT(Position, Input.size());
            EXPECT_TRUE(Parser.Feed(Input.data(), Input.size(), Position, Performer));
            EXPECT_EQ(Performer.Calls, Whole);
        }
    }
}

}  // namespace
