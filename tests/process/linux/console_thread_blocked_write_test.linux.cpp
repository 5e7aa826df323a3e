// The console thread while its pipe write waits for a reader that does not
// read: a real pipe, filled before the thread writes, whose read end the test
// holds and empties to let the write through. The kernel shows where the
// thread sleeps, so the test knows that the write is under way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include <platform/Handles.h>

#include "RedirectedChild.h"
#include "ThreadWatch.h"
#include "ConsoleThread.h"
#include "support/Wait.h"

using namespace cps;
using testsupport::WaitUntil;

namespace {

// Where the kernel has thread Id of this process asleep (a pipe write:
// pipe_write, anon_pipe_write in later kernels).
std::string SleepsIn(Cardinal Id)
{
    std::ifstream File("/proc/self/task/" + std::to_string(Id) + "/wchan");
    std::string Name;
    std::getline(File, Name);
    return Name;
}

class TConsoleThreadBlockedWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        THandle ReadEnd = 0;
        THandle WriteEnd = 0;
        ASSERT_TRUE(os::CreatePipe(ReadEnd, WriteEnd, false));
        Read.Reset(ReadEnd);
        // Filled to the last byte while it does not wait, then blocking again,
        // as the thread's write end is.
        const int Fd = static_cast<int>(WriteEnd);
        ASSERT_EQ(fcntl(Fd, F_SETFL, O_NONBLOCK), 0);
        for (const std::size_t Piece : {std::size_t{4096}, std::size_t{1}}) {
            const AnsiString Block = Pattern(Piece, 7);
            for (ssize_t Written; (Written = write(Fd, Block.data(), Block.size())) > 0;)
                Filler.append(Block, 0, static_cast<std::size_t>(Written));
        }
        ASSERT_EQ(fcntl(Fd, F_SETFL, 0), 0);
        Watch = std::make_unique<TThreadWatch<TConsoleThread>>(
            new TConsoleThread(Child.Info.hProcess, TOwnedHandle(WriteEnd)));
    }

    // Queues InFlight, starts the thread and waits until its write of them
    // sleeps in the full pipe.
    [[nodiscard]] ::testing::AssertionResult StartWriting(const AnsiString& InFlight)
    {
        if (!(*Watch)->Write(InFlight))
            return ::testing::AssertionFailure() << "the bytes in flight were not queued";
        Watch->Start();
        const Cardinal Id = (*Watch)->ThreadID();
        return WaitUntil("the thread's write to wait in the full pipe", [&] { return SleepsIn(Id).ends_with("pipe_write"); });
    }
    // Reads the pipe from here on, which lets the write through.
    TPipeCollector& OpenTheGate()
    {
        if (!Collector)
            Collector = std::make_unique<TPipeCollector>(Read.Release());
        return *Collector;
    }

    TRedirectedChild Child{{u"sleep"}};  // the child watched meanwhile
    TOwnedHandle Read;
    AnsiString Filler;
    // Destroyed before the collector: an abandoned thread closes its write
    // end, which ends the collector's read.
    std::unique_ptr<TPipeCollector> Collector;
    std::unique_ptr<TThreadWatch<TConsoleThread>> Watch;
};

TEST_F(TConsoleThreadBlockedWrite, HoldsNeitherWriteNorCloseWrite)
{
    const AnsiString InFlight = Pattern(600, 1);
    ASSERT_TRUE(StartWriting(InFlight));
    TConsoleThread& Thread = *Watch->Thread();

    // Bytes in flight still count against the queue until written.
    EXPECT_TRUE(Thread.Write(Pattern(200, 2)));
    EXPECT_FALSE(Thread.Write(Pattern(225, 3)));
    EXPECT_TRUE(Thread.CloseWrite());
    EXPECT_FALSE(Thread.Write("y"));
    EXPECT_FALSE(Thread.CloseWrite());

    // The write in flight completes; the close follows it; the queued rest
    // is dropped.
    TPipeCollector& Output = OpenTheGate();
    ASSERT_TRUE(Output.WaitForEnd());
    EXPECT_TRUE(Output.Data() == Filler + InFlight) << "got " << Output.Size() << " of " << Filler.size() << " + "
                                                    << InFlight.size() << " bytes";
    EXPECT_FALSE(Watch->Done) << "the watch goes on without the input";
}

TEST_F(TConsoleThreadBlockedWrite, StopRequestTakesEffectAfterTheWrite)
{
    const AnsiString InFlight = Pattern(300, 4);
    ASSERT_TRUE(StartWriting(InFlight));
    (*Watch)->TerminateThread();
    EXPECT_TRUE((*Watch)->Write("never sent"));

    // The loop sees the terminated flag before its next wait: the exit code
    // keeps its initial value. Freeing the thread closes the write end.
    TPipeCollector& Output = OpenTheGate();
    ASSERT_TRUE(Watch->WaitForEnd());
    EXPECT_EQ(Watch->ExitCode, 0u);
    ASSERT_TRUE(Output.WaitForEnd());
    EXPECT_TRUE(Output.Data() == Filler + InFlight) << "got " << Output.Size() << " of " << Filler.size() << " + "
                                                    << InFlight.size() << " bytes";
}

}  // namespace
