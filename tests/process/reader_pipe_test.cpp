// Readers on real pipes: output through the read thread and the owner's
// window, the end of a run, nothing lost when the owner falls behind, handler
// exceptions, and handlers that pump messages.

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "reader_test_owner.h"
#include "support/ProcessResources.h"

using namespace cps;

namespace {

using namespace reader_test;

// Writes Data to the pipe from a thread of its own, then closes the write end.
// The result is recorded before the close, so it is known by the time the
// reader sees the end of the stream.
class TPipeWriter {
public:
    TPipeWriter(TTestPipe& Pipe, std::string Data)
        : FThread([this, &Pipe, Data = std::move(Data)] {
              const bool Succeeded = WriteAll(Pipe.Write, Data);
              {
                  std::lock_guard Lock(FMutex);
                  FSucceeded = Succeeded;
              }
              CloseAndClear(Pipe.Write);
              std::lock_guard Lock(FMutex);
              FDone = true;
              FDoneChanged.notify_all();
          })
    {
    }
    ~TPipeWriter() { FThread.join(); }
    TPipeWriter(const TPipeWriter&) = delete;
    TPipeWriter& operator=(const TPipeWriter&) = delete;

    // Waits for the writer without pumping messages; true when it finished.
    bool WaitFor(std::chrono::milliseconds Timeout)
    {
        std::unique_lock Lock(FMutex);
        return FDoneChanged.wait_for(Lock, Timeout, [this] { return FDone; });
    }
    // Whether everything was written; valid once the reader saw the end.
    bool Succeeded()
    {
        std::lock_guard Lock(FMutex);
        return FSucceeded;
    }

private:
    std::mutex FMutex;
    std::condition_variable FDoneChanged;
    bool FDone = false;
    bool FSucceeded = false;
    std::thread FThread;
};

class ReaderPipeTest : public ::testing::Test {
protected:
    ReaderPipeTest()
    {
        Reader.OnRead = [this](TObject* Sender, const String& S, bool StartsOnNewLine) {
            EXPECT_EQ(Sender, &Owner);
            Calls.push_back({StringToUtf8(S), StartsOnNewLine});
            ApplyReadCall(Lines, S, StartsOnNewLine);
        };
    }
    ~ReaderPipeTest() override { Reader.Terminate(); }

    void Start() { Reader.CreateThread(Pipe.ExtractRead()); }
    void WaitForFinished(int Count = 1)
    {
        ASSERT_TRUE(WaitUntil("the end of the reader's thread", [&] { return Owner.Finished >= Count; }));
        Application->ProcessMessages();
        EXPECT_EQ(Owner.Finished, Count);
    }

    TTestReaderOwner Owner;
    TReader Reader{Owner};
    TTestPipe Pipe;
    std::vector<TReadCall> Calls;
    std::vector<String> Lines;
};

std::string NumberedLines(std::size_t Count, std::size_t Length)
{
    std::string Bytes;
    Bytes.reserve(Count * Length);
    for (std::size_t I = 0; I < Count; ++I)
        Bytes += NumberedLine(I, Length);
    return Bytes;
}

std::vector<String> NumberedOutput(std::size_t Count, std::size_t Length)
{
    std::vector<String> Output;
    for (std::size_t I = 0; I < Count; ++I) {
        std::string Line = NumberedLine(I, Length);
        Line.pop_back();
        Output.push_back(AnsiToString(Line));
    }
    Output.emplace_back();  // the placeholder after the last LF
    return Output;
}

TEST_F(ReaderPipeTest, OutputBecomesLinesAndTheRunEndsWithTheUnfinishedLine)
{
    std::size_t CallsAtFinish = 0;
    Owner.OnFinished = [&] { CallsAtFinish = Calls.size(); };
    Start();
    {
        TPipeWriter Writer(Pipe, "one\r\ntwo\npartial");
    }
    WaitForFinished();

    const std::vector<String> Expected = {u"one", u"two", u"partial"};
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), Expected);
    EXPECT_EQ(Lines, Expected);
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.back(), (TReadCall{"partial", false})) << "republished at the end of the thread";
    EXPECT_EQ(CallsAtFinish, Calls.size()) << "the end is reported after every event";
}

TEST_F(ReaderPipeTest, OnRawReadGetsTheBytesAsTheyArrivedAndOnReadTheirLine)
{
    using namespace std::string_literals;
    String Raw;
    Reader.OnRawRead = [&](TObject* Sender, const String& S) {
        EXPECT_EQ(Sender, &Owner);
        Raw += S;
    };
    Start();
    {
        TPipeWriter Writer(Pipe, "a\0b\ac\tz\r\n"s);
    }
    WaitForFinished();
    EXPECT_EQ(Raw, u"a\0b\ac\tz\r\n"s) << "NUL and BEL become spaces only in the line";
    EXPECT_EQ(Lines, (std::vector<String>{u"a b c        z", u""}));
}

TEST_F(ReaderPipeTest, ANotificationWithNothingWaitingRaisesNoEvent)
{
    // What a read of no bytes leads to, and a notification that an earlier
    // drain already answered: the drain finds nothing and publishes nothing.
    int RawCalls = 0;
    Reader.OnRawRead = [&](TObject*, const String&) { ++RawCalls; };
    Start();
    ASSERT_TRUE(os::PostWindowMessage(Owner.NotifyHandle(), CPS_READ_AVAILABLE,
                                      reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(&Reader)), 0));
    ASSERT_TRUE(WaitUntil("one CPS_READ_AVAILABLE", [&] { return Owner.ReadAvailable == 1; }));
    EXPECT_EQ(RawCalls, 0);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Reader.ConsoleOutput().Count(), 0);
    CloseAndClear(Pipe.Write);
    WaitForFinished();
    EXPECT_EQ(RawCalls, 0);
    EXPECT_TRUE(Calls.empty()) << "an empty line is not published at the end";
}

TEST_F(ReaderPipeTest, NothingIsLostWhileTheOwnerPullsNothing)
{
    constexpr std::size_t kLines = 4 * 1024 * 1024 / 80;
    Start();
    TPipeWriter Writer(Pipe, NumberedLines(kLines, 80));
    // Without pulls the reader holds at most 131072 bytes, so a writer of
    // several MiB blocks on the full pipe instead of finishing.
    EXPECT_FALSE(Writer.WaitFor(200ms)) << "output was dropped instead of holding the writer back";
    WaitForFinished();
    EXPECT_TRUE(Writer.Succeeded());
    const std::vector<String> Expected = NumberedOutput(kLines, 80);
    EXPECT_TRUE(ListEntries(Reader.ConsoleOutput()) == Expected) << "lines lost, damaged or out of order";
    EXPECT_TRUE(Lines == Expected);
}

// A checksum of a byte stream that gives the same value for the stream's
// bytes and for its ASCII text as UTF-16 units, computed four units at a time
// (sanitizer builds check every memory access, so per-byte loops are slow).
class TStreamChecksum {
public:
    void AddBytes(const char* Data, std::size_t Size)
    {
        Count += Size;
        while (Size > 0 && FHeld > 0) {
            Hold(static_cast<unsigned char>(*Data++));
            --Size;
        }
        for (; Size >= 4; Data += 4, Size -= 4) {
            std::uint32_t Four;
            std::memcpy(&Four, Data, 4);
            const std::uint64_t Wide = (Four & 0xFFull) | (Four & 0xFF00ull) << 8 | (Four & 0xFF0000ull) << 16 |
                                       (Four & 0xFF000000ull) << 24;
            Mix(Wide);
        }
        while (Size-- > 0)
            Hold(static_cast<unsigned char>(*Data++));
    }
    void AddUnits(const char16_t* Data, std::size_t Size)
    {
        Count += Size;
        while (Size > 0 && FHeld > 0) {
            Hold(*Data++);
            --Size;
        }
        for (; Size >= 4; Data += 4, Size -= 4) {
            std::uint64_t Four;
            std::memcpy(&Four, Data, 8);
            Mix(Four);
        }
        while (Size-- > 0)
            Hold(*Data++);
    }
    std::uint64_t Value()
    {
        std::uint64_t Result = FValue;
        if (FHeld > 0)
            Result = (Result ^ FPartial ^ FHeld) * kPrime;
        return Result;
    }
    std::uint64_t Count = 0;

private:
    static constexpr std::uint64_t kPrime = 1099511628211ull;
    void Mix(std::uint64_t Word) { FValue = (FValue ^ Word) * kPrime; }
    void Hold(std::uint64_t Unit)
    {
        FPartial |= Unit << (16 * FHeld);
        if (++FHeld == 4) {
            Mix(FPartial);
            FPartial = 0;
            FHeld = 0;
        }
    }
    std::uint64_t FValue = 14695981039346656037ull;
    std::uint64_t FPartial = 0;
    unsigned FHeld = 0;
};

// Block Index of a stream of 80-byte lines, each numbered by its block and
// its line in the block.
void FillBlock(std::string& Block, std::size_t Index)
{
    constexpr std::size_t kLength = 80;
    Block.resize(1024 * 1024 / kLength * kLength);
    for (std::size_t Line = 0; Line * kLength < Block.size(); ++Line) {
        char* At = Block.data() + Line * kLength;
        std::size_t Number = Index * 100000 + Line;
        for (int Digit = 9; Digit >= 0; --Digit, Number /= 10)
            At[Digit] = static_cast<char>('0' + Number % 10);
        std::memset(At + 10, static_cast<char>('a' + (Index + Line) % 26), kLength - 11);
        At[kLength - 1] = '\n';
    }
}

TEST_F(ReaderPipeTest, SixtyFourMiBArriveComplete)
{
    constexpr std::size_t kTotal = 64 * 1024 * 1024;
    Owner.SetOwnerData(true);  // the lines are checked as they come instead of kept

    TStreamChecksum Sent;
    std::thread Writer([&] {
        std::string Block;
        for (std::size_t Index = 0; Sent.Count < kTotal; ++Index) {
            FillBlock(Block, Index);
            // The stream ends inside a line.
            Block.resize(std::min<std::size_t>(Block.size(), kTotal - Sent.Count));
            Sent.AddBytes(Block.data(), Block.size());
            if (!WriteAll(Pipe.Write, Block))
                break;
        }
        CloseAndClear(Pipe.Write);
    });

    // Each line is final once the next one starts; joined by LFs again the
    // lines must give the stream back.
    TStreamChecksum Joined;
    std::size_t Completed = 0;
    String Pending;
    bool HasPending = false;
    const auto Complete = [&](const String& Line) {
        if (Completed++ > 0)
            Joined.AddUnits(u"\n", 1);
        Joined.AddUnits(Line.data(), Line.size());
    };
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        if (StartsOnNewLine && HasPending)
            Complete(Pending);
        Pending = S;
        HasPending = true;
    };
    Start();
    // Under Wine or a sanitizer, on a small machine running the other suites
    // at the same time, 64 MiB take a while: this test has a longer limit.
    ASSERT_TRUE(WaitUntil("the end of 64 MiB", [&] { return Owner.Finished == 1; }, testsupport::kLongWaitLimit));
    Writer.join();
    if (HasPending)
        Complete(Pending);

    EXPECT_EQ(Sent.Count, kTotal);
    EXPECT_EQ(Completed, kTotal / 80 + 1) << "every line and the unfinished last one";
    EXPECT_EQ(Joined.Count, Sent.Count);
    EXPECT_EQ(Joined.Value(), Sent.Value());
}

TEST(ReaderChecksum, BytesAndTheirTextGiveTheSameValue)
{
    const std::string Bytes = "0123456789 abcdefghij\nxyz";
    TStreamChecksum FromBytes;
    FromBytes.AddBytes(Bytes.data(), 3);
    FromBytes.AddBytes(Bytes.data() + 3, Bytes.size() - 3);
    const String Text = AnsiToString(Bytes);
    TStreamChecksum FromText;
    FromText.AddUnits(Text.data(), 5);
    FromText.AddUnits(Text.data() + 5, Text.size() - 5);
    EXPECT_EQ(FromBytes.Value(), FromText.Value());
    TStreamChecksum Other;
    Other.AddBytes("0123456789 abcdefghij\nxzy", Bytes.size());
    EXPECT_NE(Other.Value(), FromBytes.Value());
}

TEST_F(ReaderPipeTest, HandlerExceptionInADrainReachesTheApplicationAndTheRunGoesOn)
{
    TExceptionRecorder Recorder;
    Reader.OnRead = [this](TObject*, const String& S, bool StartsOnNewLine) {
        if (S == u"boom")
            throw std::runtime_error("handler failed");
        ApplyReadCall(Lines, S, StartsOnNewLine);
    };
    Start();
    ASSERT_TRUE(WriteAll(Pipe.Write, "boom\n"));
    ASSERT_TRUE(WaitUntil("one message", [&] { return Recorder.Messages.size() == 1; }));
    EXPECT_EQ(Recorder.Senders[0], &Owner);
    EXPECT_EQ(Recorder.Messages[0], "handler failed");

    // The line whose handler raised counts as delivered: the next starts anew.
    ASSERT_TRUE(WriteAll(Pipe.Write, "after\n"));
    CloseAndClear(Pipe.Write);
    WaitForFinished();
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), (std::vector<String>{u"boom", u"after", u""}));
    EXPECT_EQ(Recorder.Messages.size(), 1u);
}

TEST_F(ReaderPipeTest, OnReadRaisingAtTheEndOfTheThreadStillFinishesTheRun)
{
    TExceptionRecorder Recorder;
    Reader.OnRead = [](TObject*, const String&, bool StartsOnNewLine) {
        if (!StartsOnNewLine)
            throw std::runtime_error("final publish failed");
    };
    Start();
    {
        TPipeWriter Writer(Pipe, "tail");
    }
    WaitForFinished();
    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0], "final publish failed");
    EXPECT_EQ(Recorder.Senders[0], &Owner);
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), std::vector<String>{u"tail"});
}

TEST_F(ReaderPipeTest, OnRawReadRaisingAtTheEndOfTheThreadLosesNoLine)
{
    // Notifications are ignored, so the end of the thread pulls everything.
    TExceptionRecorder Recorder;
    Owner.Drain = false;
    int RawCalls = 0;
    Reader.OnRawRead = [&](TObject*, const String&) {
        if (RawCalls++ == 0)
            throw std::runtime_error("first chunk failed");
    };
    constexpr std::size_t kLines = 250;  // 2000 bytes: two pieces
    Start();
    {
        TPipeWriter Writer(Pipe, NumberedLines(kLines, 8));
    }
    ASSERT_TRUE(WaitUntil("one message", [&] { return Recorder.Messages.size() == 1; }));
    EXPECT_EQ(Recorder.Messages[0], "first chunk failed");
    EXPECT_EQ(Recorder.Senders[0], &Owner);

    Owner.Drain = true;
    WaitForFinished();
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), NumberedOutput(kLines, 8)) << "the chunk is still parsed";
    EXPECT_EQ(RawCalls, 2);
}

TEST_F(ReaderPipeTest, HandlerThatPumpsMessagesCannotCorruptTheChunkBeingParsed)
{
    // 64 KiB fit in the read thread's buffer, so the thread reads them all and
    // ends while the first handler call pumps: notifications and the end of
    // the thread are handled inside the handler, while the chunk that called
    // it is still being parsed.
    constexpr std::size_t kLines = 64 * 1024 / 64;
    bool Pumped = false;
    int NestedNotifications = 0;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        ApplyReadCall(Lines, S, StartsOnNewLine);
        if (!Pumped) {
            Pumped = true;
            // The read thread is still there: its end waits for this thread.
            // Handled here, it frees the thread's handles, the pipe's read
            // end among them (the writer has closed its own end already).
            const std::size_t Handles = testsupport::OwnHandleCount();
            // A notification arriving meanwhile, as a duplicate would.
            const int Before = Owner.ReadAvailable;
            os::PostWindowMessage(Owner.NotifyHandle(), CPS_READ_AVAILABLE,
                                  reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(&Reader)), 0);
            EXPECT_TRUE(WaitUntil("the thread's end and the posted notification", [&] {
                return (Handles == 0 || testsupport::OwnHandleCount() < Handles) && Owner.ReadAvailable > Before;
            }));
            NestedNotifications = Owner.ReadAvailable - Before;
        }
    };
    Start();
    {
        TPipeWriter Writer(Pipe, NumberedLines(kLines, 64));
    }
    WaitForFinished();
    EXPECT_GT(NestedNotifications, 0);
    const std::vector<String> Expected = NumberedOutput(kLines, 64);
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), Expected);
    EXPECT_EQ(Lines, Expected);
}

TEST_F(ReaderPipeTest, TerminateForgetsTheThreadAndTheNextRunStartsAfresh)
{
    Start();
    ASSERT_TRUE(WriteAll(Pipe.Write, "first run\nunfinished"));
    ASSERT_TRUE(WaitUntil("two lines", [&] { return Lines.size() == 2 && Lines[1] == u"unfinished"; }));
    Reader.Terminate();
    // The read in progress is woken and the read end closed, without the
    // writer having to write first.
    Cardinal Written = 0;
    ASSERT_TRUE(WaitUntil("the read end closed", [&] { return !os::WriteFile(Pipe.Write, "x", 1, Written); }));
    EXPECT_EQ(os::GetLastError(), kErrorNoData);
    Application->ProcessMessages();
    EXPECT_EQ(Owner.Finished, 0) << "a forgotten thread reports nothing";

    TTestPipe Next;
    Reader.CreateThread(Next.ExtractRead());
    {
        TPipeWriter Writer(Next, "second\n");
    }
    WaitForFinished();
    EXPECT_EQ(ListEntries(Reader.ConsoleOutput()), (std::vector<String>{u"first run", u"unfinished", u"second", u""}))
        << "the line state is reset, ConsoleOutput keeps growing";
}

TEST_F(ReaderPipeTest, CloseReadEndsTheRunWithItsReport)
{
    Start();
    ASSERT_TRUE(WriteAll(Pipe.Write, "before close"));
    ASSERT_TRUE(WaitUntil("the first line", [&] { return !Lines.empty(); }));
    Reader.CloseRead();  // also ends the read in progress
    WaitForFinished();
    EXPECT_EQ(Lines, std::vector<String>{u"before close"});
}

}  // namespace

namespace {

// Which handlers raise, and how often.
struct THandlerFaults {
    int ReadEvery;     // every Nth OnRead call raises (0: never)
    int RawReadEvery;  // every Nth OnRawRead call raises (0: never)
};

void PrintTo(const THandlerFaults& Faults, std::ostream* Os)
{
    *Os << "OnRead every " << Faults.ReadEvery << ", OnRawRead every " << Faults.RawReadEvery;
}

class ReaderHandlerExceptionTest : public ReaderPipeTest, public ::testing::WithParamInterface<THandlerFaults> {};

TEST_P(ReaderHandlerExceptionTest, EveryLineArrivesOnceAndIntactAndEveryExceptionIsReported)
{
    // Lines of several lengths, so that throws fall at line ends, inside
    // lines and at the ends of pieces.
    std::string Stream;
    std::vector<String> Expected;
    for (std::size_t I = 0; I < 6000; ++I) {
        const std::string Line = NumberedLine(I, 12 + I % 150);
        Stream += Line;
        Expected.push_back(AnsiToString(Line.substr(0, Line.size() - 1)));
    }
    Expected.emplace_back();  // the placeholder after the last LF

    TExceptionRecorder Recorder;
    int ReadCalls = 0;
    int RawCalls = 0;
    std::size_t Thrown = 0;
    std::string Raw;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        // The handler has the line even when it raises afterwards.
        ApplyReadCall(Lines, S, StartsOnNewLine);
        if (GetParam().ReadEvery != 0 && ++ReadCalls % GetParam().ReadEvery == 0) {
            ++Thrown;
            throw std::runtime_error("OnRead failed");
        }
    };
    Reader.OnRawRead = [&](TObject*, const String& S) {
        Raw += StringToUtf8(S);
        if (GetParam().RawReadEvery != 0 && ++RawCalls % GetParam().RawReadEvery == 0) {
            ++Thrown;
            throw std::runtime_error("OnRawRead failed");
        }
    };
    Start();
    TPipeWriter Writer(Pipe, Stream);
    WaitForFinished();

    EXPECT_GT(Thrown, 0u);
    EXPECT_EQ(Recorder.Messages.size(), Thrown) << "every exception reaches the application's handler";
    EXPECT_EQ(Raw, Stream) << "every chunk is raised once";
    EXPECT_EQ(Lines.size(), Expected.size());
    std::size_t Wrong = 0;
    for (std::size_t I = 0; I < std::min(Lines.size(), Expected.size()); ++I) {
        if (Lines[I] != Expected[I] && Wrong++ < 3)
            ADD_FAILURE() << "line " << I << ": \"" << StringToUtf8(Lines[I]) << "\" instead of \""
                          << StringToUtf8(Expected[I]) << "\"";
    }
    EXPECT_EQ(Wrong, 0u) << "lines lost, damaged or out of order";
    EXPECT_TRUE(ListEntries(Reader.ConsoleOutput()) == Expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReaderHandlerExceptionTest,
                         ::testing::Values(THandlerFaults{7, 0}, THandlerFaults{1000, 0}, THandlerFaults{0, 1},
                                           THandlerFaults{0, 3}, THandlerFaults{5, 2}),
                         [](const ::testing::TestParamInfo<THandlerFaults>& Info) {
                             return "Read" + std::to_string(Info.param.ReadEvery) + "Raw" +
                                    std::to_string(Info.param.RawReadEvery);
                         });

TEST_F(ReaderPipeTest, AFloodLetsOtherMessagesThroughBeforeItEnds)
{
    // The notifications are not drained, so the read thread collects the
    // whole flood (a little less than its buffer holds, so that it reads
    // the end of the stream too) and its end hands it over at once: a drain
    // that parsed until nothing waits would hand the loop back only after
    // the last line.
    constexpr std::size_t kLength = 64;
    constexpr std::size_t kLines = (TReadThread::kMaxInputBufferSize - CPS_BUFFER_SIZE) / kLength;
    Owner.Drain = false;
    std::size_t LinesAtMessage = 0;
    bool Handled = false;
    const THandle Other = AllocateHWnd([&](TMessage&) {
        Handled = true;
        LinesAtMessage = Lines.size();
    });
    bool Posted = false;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        ApplyReadCall(Lines, S, StartsOnNewLine);
        if (!Posted) {
            Posted = os::PostWindowMessage(Other, kUserMessage, 0, 0);
            // The follow-up drains come through the owner's window.
            Owner.Drain = true;
        }
    };
    Start();
    {
        TPipeWriter Writer(Pipe, NumberedLines(kLines, kLength));
    }
    WaitForFinished();
    DeallocateHWnd(Other);

    EXPECT_EQ(Lines, NumberedOutput(kLines, kLength));
    ASSERT_TRUE(Handled);
    EXPECT_LT(LinesAtMessage, kLines) << "the message waited for the whole flood";
}

TEST_F(ReaderPipeTest, StreamEndingInsideACharacterRaisesItsBytesAsTheyAre)
{
    const AnsiString Euro = StringToAnsi(u"\u20ac");
    if (Euro.size() < 2 || AnsiToString(Euro) != u"\u20ac")
        GTEST_SKIP() << "the ANSI code page has no character of more than one byte here (Wine's is single-byte)";
    String Raw;
    Reader.OnRawRead = [&](TObject*, const String& S) { Raw += S; };
    Start();
    {
        TPipeWriter Writer(Pipe, "x" + Euro.substr(0, Euro.size() - 1));
    }
    WaitForFinished();
    EXPECT_EQ(Raw, u"x" + AnsiToString(Euro.substr(0, Euro.size() - 1)));
    EXPECT_EQ(Lines, std::vector<String>{Raw});
}

}  // namespace
