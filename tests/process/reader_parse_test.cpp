// Line assembly of chunks handed straight to the assembler, with the reader's
// publisher as its sink: the control characters, the append/replace protocol,
// ConsoleOutput, split characters, and what survives a handler's exception;
// and the raw text's splitter.

#include <random>
#include <stdexcept>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "RawTextSplitter.h"
#include "reader_line_model.h"
#include "reader_test_owner.h"

using namespace cps;

namespace {

using namespace reader_test;

// An assembler publishing through a reader's publisher on a test owner; every
// event is recorded.
class ParseRig {
public:
    explicit ParseRig(bool OwnerData = false) : Owner(OwnerData)
    {
        OnRead = [this](TObject* Sender, const String& S, bool StartsOnNewLine) {
            EXPECT_EQ(Sender, &Owner);
            EXPECT_EQ(S, AnsiToString(AnsiString(Assembler.Line()))) << "the text published is the whole line";
            Calls.push_back({StringToUtf8(S), StartsOnNewLine});
            ApplyReadCall(Lines, S, StartsOnNewLine);
        };
    }

    // Feeds one chunk and publishes the line at its end.
    void Parse(std::string Chunk)
    {
        std::size_t Position = 0;
        Assembler.Feed(Chunk.data(), Chunk.size(), Position);
        Assembler.EmitLine();
    }
    // Publishes the unfinished line as the end of a read thread does.
    void FinishLine()
    {
        if (!Assembler.Line().empty())
            Assembler.EmitLine();
    }
    AnsiString CurrentLine() const { return AnsiString(Assembler.Line()); }
    Integer CursorPosition() const { return static_cast<Integer>(Assembler.Cursor()); }

    TTestReaderOwner Owner;
    TBaseReader Reader{Owner};
    TStrings& ConsoleOutput = Reader.ConsoleOutput();
    TCPSReadEvent& OnRead = Reader.OnRead;
    TLinePublisher Publisher{Owner, Reader};
    TLineAssembler Assembler{Publisher};
    std::vector<TReadCall> Calls;
    std::vector<String> Lines;  // what an OnRead consumer shows
};

struct ParseCase {
    const char* Name;
    std::vector<std::string> Chunks;
    std::vector<TReadCall> Calls;
    std::vector<std::string> Output;  // ConsoleOutput, UTF-8
    Integer Cursor;
};

void PrintTo(const ParseCase& Case, std::ostream* Os) { *Os << Case.Name; }

using namespace std::string_literals;

const ParseCase kParseCases[] = {
    {"LineThenPlaceholder", {"abc\r\n"}, {{"abc", true}, {"", true}}, {"abc", ""}, 0},
    {"PromptReplacesPlaceholder",
     {"abc\r\n", "C:\\>"},
     {{"abc", true}, {"", true}, {"C:\\>", false}},
     {"abc", "C:\\>"},
     4},
    {"CarriageReturnOverwrites", {"12345\rab"}, {{"ab345", true}}, {"ab345"}, 2},
    {"BackspacesOverwrite", {"ab\b\bX"}, {{"Xb", true}}, {"Xb"}, 1},
    {"BackspaceAtLineStartStays", {"\b\bab"}, {{"ab", true}}, {"ab"}, 2},
    {"BackspaceAfterCarriageReturn", {"x\r\b"}, {{"x", true}}, {"x"}, 0},
    {"BackspaceThenLongerText", {"abc\b\bxyz"}, {{"axyz", true}}, {"axyz"}, 4},
    {"TabIsEightSpaces", {"x\ty"}, {{"x        y", true}}, {"x        y"}, 10},
    {"TabOverwritesAtCursor", {"abcdefghij\r\tX"}, {{"        Xj", true}}, {"        Xj"}, 9},
    {"NulAndBelBecomeSpaces", {"a\0b\ac"s}, {{"a b c", true}}, {"a b c"}, 5},
    {"OtherControlsPassThrough", {"\x0b\x0c\x1b[0m"}, {{"\x0b\x0c\x1b[0m", true}}, {"\x0b\x0c\x1b[0m"}, 6},
    {"LineSplitOverChunks",
     {"hel", "lo\n"},
     {{"hel", true}, {"hello", false}, {"", true}},
     {"hello", ""},
     0},
    {"LineFeedStartsNextChunk",
     {"abc", "\ndef"},
     {{"abc", true}, {"abc", false}, {"def", true}},
     {"abc", "def"},
     3},
    {"ProgressRedrawnInPlace",
     {"progress 10%\r", "progress 20%\r", "done        \n"},
     {{"progress 10%", true}, {"progress 20%", false}, {"done        ", false}, {"", true}},
     {"done        ", ""},
     0},
    {"EmptyLines", {"a\r\n\r\nb"}, {{"a", true}, {"", true}, {"b", true}}, {"a", "", "b"}, 1},
    {"CarriageReturnAloneKeepsLine", {"abc\r", "\n"}, {{"abc", true}, {"abc", false}, {"", true}}, {"abc", ""}, 0},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, PublishesAsTheProtocolSays)
{
    const ParseCase& Case = GetParam();
    ParseRig Rig;
    for (const std::string& Chunk : Case.Chunks)
        Rig.Parse(Chunk);

    EXPECT_EQ(Rig.Calls, Case.Calls);
    std::vector<String> Expected;
    for (const std::string& Line : Case.Output)
        Expected.push_back(Utf8ToString(Line));
    EXPECT_EQ(ListEntries(Rig.ConsoleOutput), Expected);
    EXPECT_EQ(Rig.Lines, Expected) << "ConsoleOutput mirrors what OnRead reports";
    EXPECT_EQ(Rig.CursorPosition(), Case.Cursor);
    EXPECT_LE(static_cast<std::size_t>(Rig.CursorPosition()), Rig.CurrentLine().size());

    // With coOwnerData the events are the same and ConsoleOutput stays empty.
    ParseRig OwnerData(true);
    for (const std::string& Chunk : Case.Chunks)
        OwnerData.Parse(Chunk);
    EXPECT_EQ(OwnerData.Calls, Case.Calls);
    EXPECT_EQ(OwnerData.ConsoleOutput.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ReaderParse, StartsOnNewLineAfterAChunkEndingInLineFeed)
{
    ParseRig Rig;
    EXPECT_TRUE(Rig.Assembler.StartsOnNewLine()) << "a fresh assembler starts a new line";
    Rig.Parse("abc\r\n");
    EXPECT_FALSE(Rig.Assembler.StartsOnNewLine()) << "the placeholder is replaced next";
    EXPECT_TRUE(Rig.CurrentLine().empty());
}

TEST(ReaderParse, NulAndBelAreOverwrittenInTheParseBuffer)
{
    ParseRig Rig;
    std::string Chunk = "x\0y\a"s;
    std::size_t Position = 0;
    EXPECT_TRUE(Rig.Assembler.Feed(Chunk.data(), Chunk.size(), Position));
    EXPECT_EQ(Position, Chunk.size());
    EXPECT_EQ(Chunk, "x y ");
}

TEST(ReaderParse, ReplaceOnAnEmptyListAppends)
{
    ParseRig Rig(true);
    Rig.Parse("abc");
    Rig.Owner.SetOwnerData(false);
    Rig.Parse("d");
    ASSERT_EQ(Rig.Calls.back(), (TReadCall{"abcd", false}));
    EXPECT_EQ(ListEntries(Rig.ConsoleOutput), std::vector<String>{u"abcd"});
}

TEST(ReaderParse, EndOfThreadRepublishesAnUnfinishedLineOnly)
{
    ParseRig Rig;
    Rig.Parse("one\ntwo");
    Rig.FinishLine();
    EXPECT_EQ(Rig.Calls.back(), (TReadCall{"two", false})) << "the same text replacing itself";
    const std::size_t Count = Rig.Calls.size();
    Rig.Parse("\n");
    Rig.FinishLine();
    EXPECT_EQ(Rig.Calls.size(), Count + 2) << "an empty line publishes nothing at the end";
    EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"one", u"two", u""}));
}

// The characters of the ANSI code page that take more than one byte, among a
// few of 2, 3 and 4 bytes in UTF-8 and of double-byte code pages.
std::vector<std::string> MultiByteCharacters()
{
    std::vector<std::string> Found;
    for (const String& Character : {String(u"\u00e9"), String(u"\u20ac"), String(u"\U0001F600"), String(u"\u65e5"),
                                   String(u"\uac00")}) {
        const AnsiString Bytes = StringToAnsi(Character);
        if (Bytes.size() > 1 && AnsiToString(Bytes) == Character)
            Found.push_back(Bytes);
    }
    return Found;
}

TEST(RawTextSplitter, NeverSplitsACharacter)
{
    const std::vector<std::string> Characters = MultiByteCharacters();
    if (Characters.empty())
        GTEST_SKIP() << "the ANSI code page has no characters of more than one byte (Wine's is single-byte)";
    for (const std::string& Character : Characters) {
        const std::string Stream = "a" + Character + "b" + Character + Character + "\n";
        const String Text = AnsiToString(Stream);
        // Every cut into three pieces, so that a character is split at each
        // of its offsets, also over three pieces.
        for (std::size_t First = 0; First <= Stream.size(); ++First) {
            for (std::size_t Second = First; Second <= Stream.size(); ++Second) {
                TRawTextSplitter Splitter;
                String Joined;
                for (const std::string& Piece :
                     {Stream.substr(0, First), Stream.substr(First, Second - First), Stream.substr(Second)}) {
                    const std::string_view Complete = Splitter.Split(Piece.data(), Piece.size());
                    const String Decoded = AnsiToString(Complete.data(), Complete.size());
                    EXPECT_EQ(Decoded.find(u'\uFFFD'), String::npos) << "cut at " << First << " and " << Second;
                    Joined += Decoded;
                }
                EXPECT_TRUE(Splitter.Rest().empty());
                EXPECT_EQ(Joined, Text) << "cut at " << First << " and " << Second;
            }
        }
    }
}

TEST(RawTextSplitter, KeepsAnUnfinishedCharacterForTheRest)
{
    const AnsiString Euro = StringToAnsi(u"\u20ac");
    if (Euro.size() < 2 || AnsiToString(Euro) != u"\u20ac")
        GTEST_SKIP() << "the ANSI code page has no character of more than one byte here (Wine's is single-byte)";
    TRawTextSplitter Splitter;
    const std::string Piece = "x" + Euro.substr(0, Euro.size() - 1);
    EXPECT_EQ(Splitter.Split(Piece.data(), Piece.size()), "x");
    EXPECT_EQ(Splitter.Rest(), Euro.substr(0, Euro.size() - 1)) << "the bytes as they are";
    EXPECT_TRUE(Splitter.Rest().empty()) << "handed out once";
    Splitter.Split(Piece.data(), Piece.size());
    Splitter.Clear();
    EXPECT_EQ(Splitter.Split("y", 1), "y") << "after Clear nothing waits in front";
}

TEST(ReaderParse, CharacterSplitAcrossChunksIsDecodedOnceWhole)
{
    bool Tested = false;
    for (const String& Character : {String(u"\u00e9"), String(u"\u20ac"), String(u"\u65e5")}) {
        const AnsiString Encoded = StringToAnsi(Character);
        if (Encoded.size() < 2 || AnsiToString(Encoded) != Character)
            continue;
        Tested = true;
        for (std::size_t Cut = 1; Cut < Encoded.size(); ++Cut) {
            ParseRig Rig;
            Rig.Parse("ab" + Encoded.substr(0, Cut));
            Rig.Parse(Encoded.substr(Cut) + "cd\n");
            ASSERT_EQ(Rig.Calls.size(), 3u);
            EXPECT_TRUE(Rig.Calls[0].StartsOnNewLine);
            EXPECT_EQ(Utf8ToString(Rig.Calls[1].Text), u"ab" + Character + u"cd");
            EXPECT_FALSE(Rig.Calls[1].StartsOnNewLine);
            EXPECT_EQ(Rig.ConsoleOutput[0], u"ab" + Character + u"cd");
        }
    }
    if (!Tested)
        GTEST_SKIP() << "the ANSI code page encodes none of these characters in several bytes";
}

TEST(ReaderParse, ConsoleOutputFollowsTheLineWhateverChangedBetweenPublishes)
{
    // A line nobody could see (no handler, coOwnerData) is not decoded; once
    // someone looks, the whole line is there.
    {
        ParseRig Rig(true);
        Rig.OnRead = nullptr;
        Rig.Parse("abc");
        Rig.Owner.SetOwnerData(false);
        Rig.Parse("def");
        EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"abcdef"}));
    }
    // The last entry grows in place only while it holds what the reader put
    // there: not after the user changed the list, nor after publishes that
    // left the list alone.
    {
        ParseRig Rig;
        Rig.Parse("abc");
        Rig.ConsoleOutput.Put(0, u"XYZW");
        Rig.Parse("def");
        EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"abcdef"}));
        Rig.ConsoleOutput.Clear();
        Rig.Parse("g");
        EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"abcdefg"}));
    }
    {
        ParseRig Rig;
        Rig.Parse("abc");
        Rig.Owner.SetOwnerData(true);
        Rig.Parse("de");
        Rig.Owner.SetOwnerData(false);
        Rig.Parse("f\rX");
        EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"Xbcdef"}));
        EXPECT_EQ(Rig.Lines, (std::vector<String>{u"Xbcdef"}));
    }
}

TEST(ReaderParse, OnReadRaisingAtALineFeedStillEndsTheLine)
{
    ParseRig Rig;
    Rig.OnRead = [&](TObject*, const String& S, bool) {
        if (S == u"abc")
            throw std::runtime_error("read");
    };
    EXPECT_THROW(Rig.Parse("xy\rabc\ndef"), std::runtime_error);
    EXPECT_EQ(ListEntries(Rig.ConsoleOutput), std::vector<String>{u"abc"})
        << "the list was updated before the event";
    EXPECT_EQ(Rig.CurrentLine(), "") << "the line counts as delivered";
    EXPECT_EQ(Rig.CursorPosition(), 0);
    EXPECT_TRUE(Rig.Assembler.StartsOnNewLine()) << "the next text starts a new line";
    Rig.Parse("z");
    EXPECT_EQ(ListEntries(Rig.ConsoleOutput), (std::vector<String>{u"abc", u"z"}));
}

TEST(ReaderParse, OnReadRaisingAtTheEndOfAChunkStillPublishesTheLine)
{
    ParseRig Rig;
    Rig.OnRead = [&](TObject*, const String&, bool) { throw std::runtime_error("read"); };
    EXPECT_THROW(Rig.Parse("part"), std::runtime_error);
    EXPECT_EQ(Rig.CurrentLine(), "part");
    EXPECT_FALSE(Rig.Assembler.StartsOnNewLine()) << "the next text replaces the one delivered";
}

TEST(ReaderParse, APublishThatStopsTheAssemblerEndsTheScanAndLeavesItsState)
{
    // A handler that stops the run (Stop) or restarts it (Reset) at the
    // first line: the scan ends there, and the state is what the handler
    // left, not moved on by the line it was given; also when it raises.
    for (const bool Restart : {false, true}) {
        for (const bool Raise : {false, true}) {
            ParseRig Rig;
            Rig.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
                Rig.Calls.push_back({StringToUtf8(S), StartsOnNewLine});
                if (S != u"one")
                    return;
                if (Restart)
                    Rig.Assembler.Reset();
                else
                    Rig.Assembler.Stop();
                if (Raise)
                    throw std::runtime_error("stopped");
            };
            std::string Chunk = "one\ntwo\n";
            std::size_t Position = 0;
            if (Raise)
                EXPECT_THROW(Rig.Assembler.Feed(Chunk.data(), Chunk.size(), Position), std::runtime_error);
            else
                EXPECT_FALSE(Rig.Assembler.Feed(Chunk.data(), Chunk.size(), Position));
            EXPECT_EQ(Position, 4u) << "behind the LF of the line published";
            EXPECT_EQ(Rig.Calls, (std::vector<TReadCall>{{"one", true}}));
            EXPECT_EQ(Rig.CurrentLine(), Restart ? "" : "one");
            EXPECT_TRUE(Rig.Assembler.StartsOnNewLine());
            // The assembler works on after a stop: the next publish goes out.
            Rig.Parse("x");
            EXPECT_EQ(Rig.Calls.back(), (TReadCall{Restart ? "x" : "onex", true}));
        }
    }
}

// Random streams rich in control characters and multi-byte sequences.
std::string RandomStream(std::mt19937& Random, std::size_t Length)
{
    static const std::vector<std::string> Pieces = {
        "\n", "\r", "\b", "\t", std::string(1, '\0'), "\a", "\r\n", "\x0b", "\x1b[K", " ", "a", "Z", "0",
        "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80", "\xff", "\xc3", "word ", "\x81\x40"};
    std::uniform_int_distribution<std::size_t> Pick(0, Pieces.size() - 1);
    std::string Stream;
    while (Stream.size() < Length)
        Stream += Pieces[Pick(Random)];
    Stream.resize(Length);
    return Stream;
}

TEST(ReaderParse, FinalOutputDoesNotDependOnHowTheStreamIsCut)
{
    std::mt19937 Random(20261221);
    for (int Round = 0; Round < 60; ++Round) {
        const std::string Stream = RandomStream(Random, std::uniform_int_distribution<std::size_t>(1, 4000)(Random));
        const std::vector<String> Expected = ModelConsoleOutput(Stream);
        for (const std::size_t MaxChunk : {std::size_t{1}, std::size_t{7}, std::size_t{CPS_BUFFER_SIZE}}) {
            ParseRig Rig;
            std::uniform_int_distribution<std::size_t> Cut(1, MaxChunk);
            for (std::size_t At = 0; At < Stream.size();) {
                const std::size_t Size = std::min(Cut(Random), Stream.size() - At);
                Rig.Parse(Stream.substr(At, Size));
                At += Size;
                ASSERT_LE(static_cast<std::size_t>(Rig.CursorPosition()), Rig.CurrentLine().size());
            }
            Rig.FinishLine();
            ASSERT_EQ(ListEntries(Rig.ConsoleOutput), Expected) << "round " << Round << ", chunks up to " << MaxChunk;
            ASSERT_EQ(Rig.Lines, Expected) << "round " << Round << ", chunks up to " << MaxChunk;
        }
    }
}

}  // namespace
