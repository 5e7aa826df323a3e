// The console thread: the input queue, its writes to a real child, broken and
// failing pipes, stop requests and the exit code.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>
#include <platform/Process.h>

#include "RedirectedChild.h"
#include "ThreadWatch.h"
#include "ConsoleThread.h"
#include "support/TestEvent.h"
#include "support/ThreadProbes.h"
#include "support/Wait.h"

using namespace cps;
using testsupport::TTestEvent;
using testsupport::WaitUntil;

namespace {

String Number(Cardinal Value) { return Utf8ToString(std::to_string(Value)); }

using TWritePipe = TConsoleThread::TPipeWrite;

// The thread of Child's input, writing through Write; the caller's process
// handle is closed at once, as the component may do at any time.
TConsoleThread* NewConsoleThread(TRedirectedChild& Child, TWritePipe Write = os::WriteFile, bool DirectWrites = false)
{
    auto* Thread = new TConsoleThread(Child.Info.hProcess, TOwnedHandle(Child.Local.ExtractWrite()), nullptr,
                                      std::move(Write), DirectWrites);
    CloseAndClear(Child.Info.hProcess);
    return Thread;
}

// Queues S, retrying while the queue is full, until the thread has made room.
::testing::AssertionResult QueueAll(TConsoleThread* Thread, const AnsiString& S)
{
    return WaitUntil("room in the input queue", [&] { return Thread->Write(S); });
}

struct TEchoCase {
    const char* Name;
    std::size_t Total;
    Cardinal PauseMs;   // the child's pause between reads
    bool DirectWrites;  // Write puts what the pipe takes in it itself
};

void PrintTo(const TEchoCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TConsoleThreadEcho : public ::testing::TestWithParam<TEchoCase> {};

TEST_P(TConsoleThreadEcho, DeliversEveryByteInOrderAndIntact)
{
    const TEchoCase& Case = GetParam();
    TRedirectedChild Child({u"echo", Number(Case.PauseMs)});
    TThreadWatch Watch(NewConsoleThread(Child, os::WriteFile, Case.DirectWrites));
    TPipeCollector& Output = Child.Output();  // read meanwhile, or the child blocks on its output
    Watch.Start();

    const AnsiString Input = Pattern(Case.Total, 1);
    std::uint32_t Sizes = 12345;
    for (std::size_t Done = 0; Done < Input.size();) {
        Sizes = Sizes * 1664525u + 1013904223u;
        const std::size_t Size = std::min<std::size_t>(1 + (Sizes >> 16) % CPS_BUFFER_SIZE, Input.size() - Done);
        ASSERT_TRUE(QueueAll(Watch.Thread(), Input.substr(Done, Size))) << "stuck at byte " << Done;
        Done += Size;
    }
    ASSERT_TRUE(Output.WaitForSize(Input.size()));
    Watch->CloseWrite();

    ASSERT_TRUE(Output.WaitForEnd());
    EXPECT_TRUE(Output.Data() == Input) << "got " << Output.Size() << " of " << Input.size();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Feeds, TConsoleThreadEcho,
                         ::testing::Values(TEchoCase{"Small", 1000, 0, false}, TEchoCase{"Large", 512 * 1024, 0, false},
                                           TEchoCase{"SlowReaderFillsThePipe", 256 * 1024, 1, false},
                                           // Direct and queued writes alternate as the pipe fills and empties.
                                           TEchoCase{"DirectLarge", 512 * 1024, 0, true},
                                           TEchoCase{"DirectSlowReaderFillsThePipe", 256 * 1024, 1, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TQueueCase {
    const char* Name;
    std::vector<std::size_t> Sizes;
    std::vector<bool> Accepted;
};

void PrintTo(const TQueueCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TConsoleThreadQueue : public ::testing::TestWithParam<TQueueCase> {};

TEST_P(TConsoleThreadQueue, TakesEachWriteWholeOrNotAtAll)
{
    const TQueueCase& Case = GetParam();
    TRedirectedChild Child({u"echo"});
    TThreadWatch Watch(NewConsoleThread(Child));

    // Queued before the thread runs, so nothing is flushed in between.
    AnsiString Expected;
    for (std::size_t I = 0; I < Case.Sizes.size(); ++I) {
        const AnsiString Piece = Pattern(Case.Sizes[I], static_cast<unsigned>(I));
        EXPECT_EQ(Watch->Write(Piece), Case.Accepted[I]) << "write " << I << " of " << Piece.size() << " bytes";
        if (Case.Accepted[I])
            Expected += Piece;
    }
    Watch.Start();
    ASSERT_TRUE(Child.Output().WaitForSize(Expected.size()));
    Watch->CloseWrite();

    ASSERT_TRUE(Child.Output().WaitForEnd());
    EXPECT_TRUE(Child.Output().Data() == Expected) << "got " << Child.Output().Size() << " of " << Expected.size();
    ASSERT_TRUE(Watch.WaitForEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, TConsoleThreadQueue,
    ::testing::Values(TQueueCase{"SecondOf600Refused", {600, 600}, {true, false}},
                      TQueueCase{"Exactly1024", {1024}, {true}}, TQueueCase{"Over1024", {1025}, {false}},
                      TQueueCase{"FillToTheLastByte", {600, 424, 1}, {true, true, false}},
                      TQueueCase{"EmptyAlwaysAccepted", {0, 1024, 0, 1}, {true, true, true, false}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TConsoleThread, CloseWriteGivesTheChildEndOfInputAndRefusesLaterWrites)
{
    TRedirectedChild Child({u"wait-stdin", u"2"});
    TThreadWatch Watch(NewConsoleThread(Child), [](TConsoleThread& Thread) {
        EXPECT_TRUE(Thread.Write(""));
        EXPECT_FALSE(Thread.Write("late"));
    });
    EXPECT_TRUE(Watch->FreeOnTerminate());
    EXPECT_EQ(Watch->Priority(), tpLower);
    Watch.Start();
    Watch->CloseWrite();
    EXPECT_TRUE(Watch->Write(""));
    EXPECT_FALSE(Watch->Write("x"));
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 2u);
}

class TConsoleThreadExit : public ::testing::TestWithParam<Cardinal> {};

TEST_P(TConsoleThreadExit, NoticesTheExitBeforeQueuedInput)
{
    TRedirectedChild Child({u"exit", Number(GetParam())});
    ASSERT_TRUE(Child.WaitForExit());
    bool StillOpen = false;
    std::atomic<int> Writes{0};
    TThreadWatch Watch(NewConsoleThread(Child,
                                        [&](THandle Handle, const char* Data, Cardinal Count, Cardinal& Written) {
                                            ++Writes;
                                            return os::WriteFile(Handle, Data, Count, Written);
                                        }),
                       [&](TConsoleThread& Thread) {
                           // Had the write event been served first, the write into
                           // the dead child's pipe would have closed the write end.
                           StillOpen = Thread.Write("more");
                       });
    ASSERT_TRUE(Watch->Write("queued"));
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, GetParam());
    EXPECT_TRUE(StillOpen);
    EXPECT_EQ(Writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, TConsoleThreadExit, ::testing::Values(0u, 7u, 255u));

TEST(TConsoleThread, KeepsWatchingAfterTheChildsInputBroke)
{
    TRedirectedChild Child({u"wait-stdin", u"6"});
    // The thread writes into a pipe that nobody reads; the child's own input
    // stays open in the test.
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;
    ASSERT_TRUE(os::CreatePipe(ReadEnd, WriteEnd, false));
    ASSERT_TRUE(CloseAndClear(ReadEnd));
    TThreadWatch Watch(new TConsoleThread(Child.Info.hProcess, TOwnedHandle(WriteEnd)));
    ASSERT_TRUE(Watch->Write("lost"));
    Watch.Start();

    ASSERT_TRUE(WaitUntil("Write refused", [&] { return !Watch->Write("x"); }));
    EXPECT_FALSE(Watch->Write("y"));
    EXPECT_FALSE(Child.WaitForExit(0ms));
    EXPECT_FALSE(Watch.Done);

    Child.Local.SetWrite(0);
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 6u);
}

// A pipe write held at a gate until the test opens it: a child that does not
// read, made deterministic.
struct TGatedWrite {
    TTestEvent Entered;
    TTestEvent Gate;
    std::atomic<bool> Opened{false};
    // The name debuggers show for the thread that writes; false when the
    // system cannot tell.
    bool NameKnown = false;
    String WriterName;

    TWritePipe Writer()
    {
        return [this](THandle Handle, const char* Data, Cardinal Count, Cardinal& Written) {
            NameKnown = CurrentThreadDebugName(WriterName);
            Entered.Set();
            Opened = static_cast<bool>(Gate.Wait("the gate to open"));
            return os::WriteFile(Handle, Data, Count, Written);
        };
    }
};

// A console thread on an echoing child whose first pipe write is held at the
// gate.
class TConsoleThreadBlockedWrite : public ::testing::Test {
protected:
    // Queues InFlight, starts the thread and waits until its write is held.
    [[nodiscard]] ::testing::AssertionResult StartWriting(const AnsiString& InFlight)
    {
        if (!Watch->Write(InFlight))
            return ::testing::AssertionFailure() << "the bytes in flight were not queued";
        Watch.Start();
        return Gated.Entered.Wait("the gated pipe write");
    }

    TRedirectedChild Child{{u"echo"}};
    TGatedWrite Gated;
    TThreadWatch<TConsoleThread> Watch{NewConsoleThread(Child, Gated.Writer())};
};

TEST_F(TConsoleThreadBlockedWrite, HoldsNeitherWriteNorCloseWrite)
{
    const AnsiString InFlight = Pattern(600, 1);
    ASSERT_TRUE(StartWriting(InFlight));

    // Bytes in flight still count against the queue until written.
    EXPECT_TRUE(Watch->Write(Pattern(200, 2)));
    EXPECT_FALSE(Watch->Write(Pattern(225, 3)));
    Watch->CloseWrite();
    EXPECT_FALSE(Watch->Write("y"));
    Gated.Gate.Set();

    // The write in flight completes; the close follows it; the queued rest
    // is dropped.
    ASSERT_TRUE(Child.Output().WaitForEnd());
    EXPECT_TRUE(Child.Output().Data() == InFlight) << "got " << Child.Output().Size() << " bytes";
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
    EXPECT_TRUE(Gated.Opened) << "the test's Write waited for the blocked pipe write";
    if (Gated.NameKnown) {
        EXPECT_NE(Gated.WriterName, u"TConsoleThread") << "the console thread does not name itself";
    }
}

TEST_F(TConsoleThreadBlockedWrite, StopRequestTakesEffectAfterTheWrite)
{
    const AnsiString InFlight = Pattern(300, 4);
    ASSERT_TRUE(StartWriting(InFlight));
    Watch->TerminateThread();
    EXPECT_TRUE(Watch->Write("never sent"));
    Gated.Gate.Set();

    // The loop sees the terminated flag before its next wait: the exit code
    // keeps its initial value. Freeing the thread closes the child's input.
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
    ASSERT_TRUE(Child.Output().WaitForEnd());
    EXPECT_TRUE(Child.Output().Data() == InFlight) << "got " << Child.Output().Size() << " bytes";
    EXPECT_TRUE(Child.WaitForExit());
}

TEST(TConsoleThread, StopRequestBeforeTheBodyRunsLeavesZero)
{
    TRedirectedChild Child({u"exit", u"9"});
    ASSERT_TRUE(Child.WaitForExit());
    TThreadWatch Watch(NewConsoleThread(Child));
    Watch->TerminateThread();
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, 0u);
}

struct TFailureCase {
    const char* Name;
    Cardinal Error;    // the write's error; 0: it succeeds writing nothing
    int Failures;      // failing writes before the real ones; -1: all fail
};

void PrintTo(const TFailureCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TConsoleThreadWriteFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(TConsoleThreadWriteFailure, RetriesAFewTimesThenGivesThePipeUp)
{
    const TFailureCase& Case = GetParam();
    const bool Recovers = Case.Failures >= 0;
    TRedirectedChild Child(Recovers ? std::vector<String>{u"echo"} : std::vector<String>{u"wait-stdin", u"6"});
    int Attempts = 0;
    bool OpenAtEnd = false;
    std::atomic<int> Calls{0};
    const auto Write = [&](THandle Handle, const char* Data, Cardinal Count, Cardinal& Written) {
        if (const int Call = Calls++; Case.Failures < 0 || Call < Case.Failures) {
            Written = 0;
            if (Case.Error == 0)
                return true;
            os::SetLastError(Case.Error);
            return false;
        }
        return os::WriteFile(Handle, Data, Count, Written);
    };
    TThreadWatch Watch(NewConsoleThread(Child, Write), [&](TConsoleThread& Thread) {
        Attempts = Calls;
        OpenAtEnd = Thread.Write("x");
    });
    const AnsiString Input = Pattern(700, 5);
    ASSERT_TRUE(Watch->Write(Input));
    Watch.Start();

    if (Recovers) {
        ASSERT_TRUE(Child.Output().WaitForSize(Input.size()));
        EXPECT_TRUE(Child.Output().Data() == Input);
        Watch->CloseWrite();
        ASSERT_TRUE(Watch.WaitForEnd());
        EXPECT_EQ(Watch.ExitCode, 0u);
        EXPECT_EQ(Attempts, Case.Failures + 1);
    } else {
        // Giving up closes the write end: the child sees end of input.
        ASSERT_TRUE(Watch.WaitForEnd());
        EXPECT_EQ(Watch.ExitCode, 6u);
        EXPECT_EQ(Attempts, static_cast<int>(TConsoleThread::kMaxFailedWrites));
        EXPECT_FALSE(OpenAtEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, TConsoleThreadWriteFailure,
                         ::testing::Values(TFailureCase{"OtherErrorPersists", 5, -1},
                                           TFailureCase{"NothingWrittenPersists", 0, -1},
                                           TFailureCase{"OtherErrorPasses", 5, 3},
                                           TFailureCase{"NothingWrittenPasses", 0, 2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
