// The UTF-8 line and raw events: the same lines, protocol and terminal
// interpretation as the UTF-16 ones, the line's bytes handed out without a
// copy where they are UTF-8 already, both streams, and a handler that stops
// the run ending the publish.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "reader_test_owner.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

namespace {

struct TCall {
    std::string Text;
    bool StartsOnNewLine;
    bool operator==(const TCall&) const = default;
};

void PrintTo(const TCall& Call, std::ostream* Os) { *Os << (Call.StartsOnNewLine ? "new " : "replace ") << Call.Text; }

// The publisher of a reader fed straight by an assembler, with both kinds of
// handler recording what they get.
class Utf8Rig {
public:
    explicit Utf8Rig(bool OwnerData, bool Utf16Too) : Owner(OwnerData)
    {
        if (Utf16Too)
            OnRead = [this](TObject*, const String& S, bool New) { Utf16Calls.push_back({S, New}); };
        OnReadUtf8 = [this](TObject* Sender, std::string_view S, bool New) {
            EXPECT_EQ(Sender, &Owner);
            Utf8Calls.push_back({std::string(S), New});
            Views.push_back(S.data());
        };
    }

    void Parse(std::string Chunk)
    {
        std::size_t Position = 0;
        Assembler.Feed(Chunk.data(), Chunk.size(), Position);
        Assembler.EmitLine();
    }

    reader_test::TTestReaderOwner Owner;
    TBaseReader Reader{Owner};
    TStrings& ConsoleOutput = Reader.ConsoleOutput();
    TCPSReadEvent& OnRead = Reader.OnRead;
    TCPSReadUtf8Event& OnReadUtf8 = Reader.OnReadUtf8;
    TLinePublisher Publisher{Owner, Reader};
    TLineAssembler Assembler{Publisher};
    std::vector<std::pair<String, bool>> Utf16Calls;
    std::vector<TCall> Utf8Calls;
    std::vector<const char*> Views;
};

// Chunks as a child's output arrives: lines, prompts, the control
// characters, a line over several chunks, text outside ASCII.
const std::vector<std::vector<std::string>> kChunkSeries = {
    {"abc\r\n", "C:\\>"},
    {"12345\rab", "\b\bX\tY\n"},
    {std::string("n\0l\abel\n", 9), "\n\n"},
    {"a long ", "line in ", "three chunks\n"},
    {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\n", "\xf0\x9f\x98", "\x80 split\n"},
    {"\xe9t\xe9 in a single-byte page\n"},
};

TEST(Utf8EventsTest, PublishTheLinesTheUtf16EventsPublish)
{
    for (const bool OwnerData : {true, false}) {
        for (const auto& Series : kChunkSeries) {
            SCOPED_TRACE(Series[0]);
            Utf8Rig Rig(OwnerData, true);
            for (const std::string& Chunk : Series)
                Rig.Parse(Chunk);
            // The same calls, each UTF-8 text the UTF-16 one: on Windows both
            // are decoded from the ANSI code page; on Linux the UTF-8 text is
            // the line's bytes, invalid ones included, which decode as the
            // UTF-16 road decodes them.
            ASSERT_EQ(Rig.Utf8Calls.size(), Rig.Utf16Calls.size());
            ASSERT_FALSE(Rig.Utf8Calls.empty());
            for (std::size_t I = 0; I < Rig.Utf8Calls.size(); ++I) {
                EXPECT_EQ(Utf8ToString(Rig.Utf8Calls[I].Text), Rig.Utf16Calls[I].first) << I;
                EXPECT_EQ(Rig.Utf8Calls[I].StartsOnNewLine, Rig.Utf16Calls[I].second) << I;
            }
        }
    }
}

TEST(Utf8EventsTest, OnlyUtf8HandlersGetTheLinesOwnBytes)
{
    // ASCII is the same in every code page: the handler is given the line's
    // own bytes, no copy and no UTF-16 text, and nothing is kept.
    Utf8Rig Rig(true, false);
    Rig.Parse("plain\r\nover two ");
    Rig.Parse("chunks");
    ASSERT_EQ(Rig.Utf8Calls, (std::vector<TCall>{{"plain", true}, {"over two ", true}, {"over two chunks", false}}));
    EXPECT_EQ(Rig.Views.back(), Rig.Assembler.Line().data());
    EXPECT_EQ(Rig.ConsoleOutput.Count(), 0);
}

// A redirected component with separate standard error and every handler of
// both streams, recording the UTF-8 texts and the UTF-8 of the UTF-16 ones.
class Utf8ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coRedirect, coSeparateError});
        Process.SetOnRead([this](TObject*, const String& S, bool New) { Out16.push_back({StringToUtf8(S), New}); });
        Process.SetOnReadUtf8([this](TObject* Sender, std::string_view S, bool New) {
            EXPECT_EQ(Sender, &Process);
            Out8.push_back({std::string(S), New});
        });
        Process.SetOnErrorRead([this](TObject*, const String& S, bool New) { Err16.push_back({StringToUtf8(S), New}); });
        Process.SetOnErrorReadUtf8([this](TObject*, std::string_view S, bool New) { Err8.push_back({std::string(S), New}); });
        Process.SetOnRawRead([this](TObject*, const String& S) { RawOut16 += StringToUtf8(S); });
        Process.SetOnRawReadUtf8([this](TObject*, std::string_view S) { RawOut8 += S; });
        Process.SetOnErrorRawRead([this](TObject*, const String& S) { RawErr16 += StringToUtf8(S); });
        Process.SetOnErrorRawReadUtf8([this](TObject*, std::string_view S) { RawErr8 += S; });
        Process.OnTerminate = [this](TObject*, Cardinal) { Ended = true; };
    }

    void Run(const std::vector<std::string>& Arguments)
    {
        std::vector<std::string> Line = {StringToUtf8(testsupport::ChildPath())};
        Line.insert(Line.end(), Arguments.begin(), Arguments.end());
        Process.SetCommandLine(Utf8ToString(BuildCommandLine(Line)));
        Process.Run();
    }

    TConsoleProcess Process{nullptr};
    std::vector<TCall> Out16, Out8, Err16, Err8;
    std::string RawOut16, RawOut8, RawErr16, RawErr8;
    bool Ended = false;
};

std::string Hex(const std::string& Bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string Result;
    for (const char C : Bytes)
        Result += {kDigits[static_cast<unsigned char>(C) >> 4], kDigits[static_cast<unsigned char>(C) & 15]};
    return Result;
}

TEST_F(Utf8ComponentTest, BothStreamsRaiseTheUtf8EventsBesideTheUtf16Ones)
{
    const std::string Bytes = "one\r\ntw\bo\tx\rT\nna\xc3\xafve end";
    Run({"raw", Hex(Bytes), "both"});
    ASSERT_TRUE(testsupport::WaitUntil("the end of the run", [this] { return Ended; }));
    EXPECT_EQ(Out8, Out16);
    EXPECT_EQ(Err8, Err16);
    EXPECT_EQ(Out8, Err8);
    ASSERT_FALSE(Out8.empty());
    EXPECT_EQ(Out8.back().Text, StringToUtf8(AnsiToString("na\xc3\xafve end")));
    EXPECT_EQ(RawOut8, RawOut16);
    EXPECT_EQ(RawErr8, RawErr16);
    EXPECT_EQ(RawOut8, StringToUtf8(AnsiToString(Bytes)));
}

TEST_F(Utf8ComponentTest, AnOnReadHandlerThatStopsTheRunEndsThePublish)
{
    Process.SetOnRead([this](TObject*, const String& S, bool New) {
        Out16.push_back({StringToUtf8(S), New});
        Process.StopWaiting();
    });
    Process.SetOnRawRead(nullptr);
    Run({"raw", Hex("first\nsecond\n")});
    ASSERT_TRUE(testsupport::WaitUntil("the first line", [this] { return !Out16.empty(); }));
    EXPECT_EQ(Process.State(), psReady);
    // The UTF-8 handler of the line that stopped the run is not called, and
    // nothing of the abandoned run follows.
    testsupport::PumpMessagesFor(std::chrono::milliseconds(50));
    EXPECT_EQ(Out16.size(), 1u);
    EXPECT_TRUE(Out8.empty());
    EXPECT_FALSE(Ended);
}

}  // namespace
