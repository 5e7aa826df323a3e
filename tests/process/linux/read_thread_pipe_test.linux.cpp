// The read thread asks the pipe of a child that floods it for more room, so
// that the child writes on while the thread hands its bytes over; the pipe
// of a child that writes a little at a time keeps its size.

#include <fcntl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "../reader_test_owner.h"

using namespace cps;

namespace {

using namespace reader_test;

int PipeSize(THandle End) { return fcntl(static_cast<int>(End), F_GETPIPE_SZ); }

class ReadThreadPipeTest : public ::testing::Test {
protected:
    ReadThreadPipeTest()
    {
        Window = AllocateHWnd([](TMessage&) {});
        Thread = std::make_unique<TReadThread>(&Owner, TOwnedHandle(Pipe.ExtractRead()), Window);
        Thread->SetFreeOnTerminate(false);
        Thread->Start();
    }
    ~ReadThreadPipeTest() override
    {
        Thread->TerminateThread();
        CloseAndClear(Pipe.Write);
        Thread->WaitFor();
        DeallocateHWnd(Window);
    }

    TObject Owner;
    THandle Window = 0;
    TTestPipe Pipe;
    std::unique_ptr<TReadThread> Thread;
};

TEST_F(ReadThreadPipeTest, ATrickleLeavesThePipeAtItsSize)
{
    const int Before = PipeSize(Pipe.Write);
    ASSERT_GT(Before, 0);
    // Each piece is read before the next is written: no read finds the pipe full.
    std::size_t Pulled = 0;
    for (std::size_t Sent = 100; Sent <= 4000; Sent += 100) {
        ASSERT_TRUE(WriteAll(Pipe.Write, std::string(100, 't')));
        ASSERT_TRUE(WaitUntil(std::to_string(Sent) + " bytes read", [&] {
            Pulled += PullAll(*Thread).size();
            return Pulled == Sent;
        }));
    }
    EXPECT_EQ(PipeSize(Pipe.Write), Before);
}

TEST_F(ReadThreadPipeTest, AFloodEnlargesThePipe)
{
    ASSERT_LT(PipeSize(Pipe.Write), static_cast<int>(TReadThread::kFloodPipeSize));
    std::thread Writer([this] {
        const std::string Block(65536, 'f');
        while (WriteAll(Pipe.Write, Block)) {
        }
    });
    // The test pulls like an owner that keeps up, so that each read has room
    // for all the pipe holds; a writer that never stops keeps it full.
    std::size_t Pulled = 0;
    EXPECT_TRUE(WaitUntil("the pipe enlarged", [&] {
        Pulled += PullAll(*Thread).size();
        return PipeSize(Pipe.Write) == static_cast<int>(TReadThread::kFloodPipeSize);
    })) << Pulled << " bytes pulled";
    // The writer ends when the thread's stop closes the read end.
    Thread->TerminateThread();
    Writer.join();
}

}  // namespace
