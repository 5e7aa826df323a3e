// The console thread: the input queue, its writes to a real child, broken and
// failing pipes, stop requests and the exit code. (Writes held up by a full
// pipe: linux/console_thread_blocked_write_test.linux.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>
#include <platform/Process.h>

#include "RedirectedChild.h"
#include "ThreadWatch.h"
#include "ConsoleThread.h"
#include "support/Wait.h"

using namespace cps;
using testsupport::WaitUntil;

namespace {

String Number(Cardinal Value) { return Utf8ToString(std::to_string(Value)); }

// The thread of Child's input; the caller's process handle is closed at
// once, as the component may do at any time.
TConsoleThread* NewConsoleThread(TRedirectedChild& Child, bool DirectWrites = false)
{
    auto* Thread =
        new TConsoleThread(Child.Info.hProcess, TOwnedHandle(Child.Local.ExtractWrite()), nullptr, DirectWrites);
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
    TThreadWatch Watch(NewConsoleThread(Child, Case.DirectWrites));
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
    TThreadWatch Watch(NewConsoleThread(Child), [&](TConsoleThread& Thread) {
        // Had the write event been served first, the write into the dead
        // child's pipe (nobody else holds its read end) would have found it
        // broken and closed the write end.
        StillOpen = Thread.Write("more");
    });
    ASSERT_TRUE(Watch->Write("queued"));
    Watch.Start();
    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_EQ(Watch.ExitCode, GetParam());
    EXPECT_TRUE(StillOpen);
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

TEST(TConsoleThread, AWriteErrorThatPersistsGivesTheInputUpAndTheWatchGoesOn)
{
    // The thread is handed the read end of the child's output to write to:
    // every write fails, with an error other than a broken pipe. After a few
    // spaced retries the input counts as broken and its end is closed, which
    // the child, blocked writing to that pipe, sees as a broken pipe: it
    // ends, and the thread, watching still, reports it.
    TRedirectedChild Child({u"out", u"stdout", u"1000000000"});
    bool OpenAtEnd = true;
    TThreadWatch Watch(new TConsoleThread(Child.Info.hProcess, TOwnedHandle(Child.Local.ExtractRead())),
                       [&](TConsoleThread& Thread) { OpenAtEnd = Thread.Write("x"); });
    ASSERT_TRUE(Watch->Write(Pattern(700, 5)));
    Watch.Start();

    ASSERT_TRUE(Watch.WaitForEnd());
    EXPECT_NE(Watch.ExitCode, 0u);
    EXPECT_NE(Watch.ExitCode, TWaitForProcessThread::kStoppedExitCode);
    EXPECT_FALSE(OpenAtEnd);
}

}  // namespace
