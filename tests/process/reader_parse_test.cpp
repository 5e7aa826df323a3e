// Line assembly of chunks handed straight to the parser: the control
// characters, the append/replace protocol, ConsoleOutput, split characters,
// and what survives a handler's exception.

#include <random>
#include <stdexcept>

#include "reader_line_model.h"
#include "reader_test_owner.h"

using namespace cps;

namespace {

using namespace reader_test;

// A reader on a test owner that records every event.
class ParseRig {
public:
    explicit ParseRig(bool OwnerData = false) : Owner(OwnerData)
    {
        Reader.OnRead = [this](TObject* Sender, const String& S, bool StartsOnNewLine) {
            EXPECT_EQ(Sender, &Owner);
            EXPECT_EQ(S, AnsiToString(Reader.CurrentLine())) << "the text published is the whole line";
            Calls.push_back({StringToUtf8(S), StartsOnNewLine});
            ApplyReadCall(Lines, S, StartsOnNewLine);
        };
        Reader.OnRawRead = [this](TObject* Sender, const String& S) {
            EXPECT_EQ(Sender, &Owner);
            Raw.push_back(S);
        };
    }

    TTestOwner Owner;
    TTestReader Reader{Owner};
    std::vector<TReadCall> Calls;
    std::vector<String> Lines;  // what an OnRead consumer shows
    std::vector<String> Raw;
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
        Rig.Reader.Parse(Chunk);

    EXPECT_EQ(Rig.Calls, Case.Calls);
    std::vector<String> Expected;
    for (const std::string& Line : Case.Output)
        Expected.push_back(Utf8ToString(Line));
    EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), Expected);
    EXPECT_EQ(Rig.Lines, Expected) << "ConsoleOutput mirrors what OnRead reports";
    EXPECT_EQ(Rig.Reader.CursorPosition(), Case.Cursor);
    EXPECT_LE(static_cast<std::size_t>(Rig.Reader.CursorPosition()), Rig.Reader.CurrentLine().size());
    ASSERT_EQ(Rig.Raw.size(), Case.Chunks.size()) << "one OnRawRead per chunk";
    for (std::size_t I = 0; I < Case.Chunks.size(); ++I)
        EXPECT_EQ(Rig.Raw[I], AnsiToString(Case.Chunks[I])) << "raw chunk " << I << " as it arrived";

    // With coOwnerData the events are the same and ConsoleOutput stays empty.
    ParseRig OwnerData(true);
    for (const std::string& Chunk : Case.Chunks)
        OwnerData.Reader.Parse(Chunk);
    EXPECT_EQ(OwnerData.Calls, Case.Calls);
    EXPECT_EQ(OwnerData.Reader.ConsoleOutput().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ReaderParse, StartsOnNewLineAfterAChunkEndingInLineFeed)
{
    ParseRig Rig;
    EXPECT_TRUE(Rig.Reader.StartsOnNewLine()) << "a fresh reader starts a new line";
    Rig.Reader.Parse("abc\r\n");
    EXPECT_FALSE(Rig.Reader.StartsOnNewLine()) << "the placeholder is replaced next";
    EXPECT_TRUE(Rig.Reader.CurrentLine().empty());
}

TEST(ReaderParse, NulAndBelAreOverwrittenInTheParseBufferButNotInTheRawText)
{
    ParseRig Rig;
    std::string Chunk = "x\0y\a"s;
    Rig.Reader.ParseChunk(Chunk.data(), static_cast<Cardinal>(Chunk.size()));
    EXPECT_EQ(Chunk, "x y ");
    ASSERT_EQ(Rig.Raw.size(), 1u);
    EXPECT_EQ(Rig.Raw[0], u"x\0y\a"s);
}

TEST(ReaderParse, ReplaceOnAnEmptyListAppends)
{
    ParseRig Rig(true);
    Rig.Reader.Parse("abc");
    Rig.Owner.SetOwnerData(false);
    Rig.Reader.Parse("d");
    ASSERT_EQ(Rig.Calls.back(), (TReadCall{"abcd", false}));
    EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), std::vector<String>{u"abcd"});
}

TEST(ReaderParse, EndOfThreadRepublishesAnUnfinishedLineOnly)
{
    ParseRig Rig;
    Rig.Reader.Parse("one\ntwo");
    Rig.Reader.FinishLine();
    EXPECT_EQ(Rig.Calls.back(), (TReadCall{"two", false})) << "the same text replacing itself";
    const std::size_t Count = Rig.Calls.size();
    Rig.Reader.Parse("\n");
    Rig.Reader.FinishLine();
    EXPECT_EQ(Rig.Calls.size(), Count + 2) << "an empty line publishes nothing at the end";
    EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"one", u"two", u""}));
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

TEST(ReaderParse, RawTextNeverSplitsACharacter)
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
                ParseRig Rig;
                Rig.Reader.Parse(Stream.substr(0, First));
                Rig.Reader.Parse(Stream.substr(First, Second - First));
                Rig.Reader.Parse(Stream.substr(Second));
                String Joined;
                for (const String& Piece : Rig.Raw) {
                    EXPECT_EQ(Piece.find(u'\uFFFD'), String::npos) << "cut at " << First << " and " << Second;
                    Joined += Piece;
                }
                EXPECT_EQ(Joined, Text) << "cut at " << First << " and " << Second;
                EXPECT_EQ(Rig.Lines.front(), Text.substr(0, Text.size() - 1));
            }
        }
    }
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
            Rig.Reader.Parse("ab" + Encoded.substr(0, Cut));
            Rig.Reader.Parse(Encoded.substr(Cut) + "cd\n");
            ASSERT_EQ(Rig.Calls.size(), 3u);
            EXPECT_TRUE(Rig.Calls[0].StartsOnNewLine);
            EXPECT_EQ(Utf8ToString(Rig.Calls[1].Text), u"ab" + Character + u"cd");
            EXPECT_FALSE(Rig.Calls[1].StartsOnNewLine);
            EXPECT_EQ(Rig.Reader.ConsoleOutput()[0], u"ab" + Character + u"cd");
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
        Rig.Reader.OnRead = nullptr;
        Rig.Reader.Parse("abc");
        Rig.Owner.SetOwnerData(false);
        Rig.Reader.Parse("def");
        EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"abcdef"}));
    }
    // The last entry grows in place only while it holds what the reader put
    // there: not after the user changed the list, nor after publishes that
    // left the list alone.
    {
        ParseRig Rig;
        Rig.Reader.Parse("abc");
        Rig.Reader.ConsoleOutput().Put(0, u"XYZW");
        Rig.Reader.Parse("def");
        EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"abcdef"}));
        Rig.Reader.ConsoleOutput().Clear();
        Rig.Reader.Parse("g");
        EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"abcdefg"}));
    }
    {
        ParseRig Rig;
        Rig.Reader.Parse("abc");
        Rig.Owner.SetOwnerData(true);
        Rig.Reader.Parse("de");
        Rig.Owner.SetOwnerData(false);
        Rig.Reader.Parse("f\rX");
        EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"Xbcdef"}));
        EXPECT_EQ(Rig.Lines, (std::vector<String>{u"Xbcdef"}));
    }
}

TEST(ReaderParse, OnRawReadRaisingLeavesTheChunkUnparsed)
{
    ParseRig Rig;
    Rig.Reader.Parse("ab");
    Rig.Reader.OnRawRead = [](TObject*, const String&) { throw std::runtime_error("raw"); };
    EXPECT_THROW(Rig.Reader.Parse("cd\nef"), std::runtime_error);
    EXPECT_EQ(Rig.Reader.CurrentLine(), "ab");
    EXPECT_EQ(Rig.Reader.CursorPosition(), 2);
    EXPECT_FALSE(Rig.Reader.StartsOnNewLine());
    EXPECT_EQ(Rig.Calls.size(), 1u);
}

TEST(ReaderParse, OnReadRaisingAtALineFeedStillEndsTheLine)
{
    ParseRig Rig;
    Rig.Reader.OnRead = [&](TObject*, const String& S, bool) {
        if (S == u"abc")
            throw std::runtime_error("read");
    };
    EXPECT_THROW(Rig.Reader.Parse("xy\rabc\ndef"), std::runtime_error);
    EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), std::vector<String>{u"abc"})
        << "the list was updated before the event";
    EXPECT_EQ(Rig.Reader.CurrentLine(), "") << "the line counts as delivered";
    EXPECT_EQ(Rig.Reader.CursorPosition(), 0);
    EXPECT_TRUE(Rig.Reader.StartsOnNewLine()) << "the next text starts a new line";
    Rig.Reader.Parse("z");
    EXPECT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), (std::vector<String>{u"abc", u"z"}));
}

TEST(ReaderParse, OnReadRaisingAtTheEndOfAChunkStillPublishesTheLine)
{
    ParseRig Rig;
    Rig.Reader.OnRead = [&](TObject*, const String&, bool) { throw std::runtime_error("read"); };
    EXPECT_THROW(Rig.Reader.Parse("part"), std::runtime_error);
    EXPECT_EQ(Rig.Reader.CurrentLine(), "part");
    EXPECT_FALSE(Rig.Reader.StartsOnNewLine()) << "the next text replaces the one delivered";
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
                Rig.Reader.Parse(Stream.substr(At, Size));
                At += Size;
                ASSERT_LE(static_cast<std::size_t>(Rig.Reader.CursorPosition()), Rig.Reader.CurrentLine().size());
            }
            Rig.Reader.FinishLine();
            ASSERT_EQ(ListEntries(Rig.Reader.ConsoleOutput()), Expected) << "round " << Round << ", chunks up to " << MaxChunk;
            ASSERT_EQ(Rig.Lines, Expected) << "round " << Round << ", chunks up to " << MaxChunk;
        }
    }
}

}  // namespace
