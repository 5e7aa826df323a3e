// The pipe read thread on its own: buffer growth and pieces, the stop request,
// the end of the loop, and the bound on what it holds for its owner.

#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <thread>

#include "reader_test_owner.h"

using namespace cps;

namespace {

using namespace reader_test;

// A notification window that counts what the thread posts, a thread on a
// pipe, and the thread's end.
class ReadThreadTest : public ::testing::Test {
protected:
    ReadThreadTest()
    {
        Window = AllocateHWnd([this](TMessage& Message) {
            if (Message.Msg == CPS_READ_AVAILABLE) {
                ++Notifications;
                if (Message.WParam != reinterpret_cast<std::uintptr_t>(&Owner))
                    ++ForeignNotifications;
            }
        });
    }
    ~ReadThreadTest() override
    {
        if (Thread) {
            Thread->TerminateThread();
            CloseAndClear(Pipe.Write);
            Thread->WaitFor();
        }
        DeallocateHWnd(Window);
    }

    // Starts a thread on ReadHandle that the test frees itself.
    void Start(THandle ReadHandle)
    {
        Thread = std::make_unique<TTestReadThread>(&Owner, TOwnedHandle(ReadHandle), Window);
        Thread->SetFreeOnTerminate(false);
        Thread->OnTerminate = [this](TObject*) { ++Ended; };
        Thread->Start();
    }

    void WaitForEnd()
    {
        ASSERT_TRUE(WaitUntil("the read thread's end", [this] { return Ended > 0; }));
        Thread->WaitFor();
    }

    // After the thread's end its read end must be closed: the pipe has no reader.
    void ExpectReadEndClosed()
    {
        Cardinal Written = 0;
        EXPECT_FALSE(os::WriteFile(Pipe.Write, "x", 1, Written));
        EXPECT_EQ(os::GetLastError(), kErrorNoData);
    }

    TObject Owner;
    THandle Window = 0;
    TTestPipe Pipe;
    std::unique_ptr<TTestReadThread> Thread;
    int Notifications = 0;
    int ForeignNotifications = 0;
    int Ended = 0;
};

std::string Pattern(std::size_t Size, std::size_t Seed)
{
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>((I * 131 + Seed) % 251);
    return Bytes;
}

TEST_F(ReadThreadTest, BufferGrowsByDoublingAndHandsOutPiecesOf1024Bytes)
{
    Start(Pipe.ExtractRead());
    AnsiString Pulled = "before";
    EXPECT_EQ(Thread->ReadBuffer(Pulled, CPS_BUFFER_SIZE), 0u) << "nothing has arrived yet";
    EXPECT_EQ(Pulled, "before") << "an empty pull leaves the buffer alone";
    Pulled.clear();

    // A read that fills all the room it was given makes the buffer double
    // before the next one; one that does not leaves it as it is.
    const std::string Bytes = Pattern(3000, 1);
    const struct {
        std::size_t Written;
        Cardinal Capacity;
    } Steps[] = {{1024, 2048}, {2048, 4096}, {3000, 4096}};
    std::size_t Sent = 0;
    for (const auto& Step : Steps) {
        ASSERT_TRUE(WriteAll(Pipe.Write, Bytes.data() + Sent, Step.Written - Sent));
        Sent = Step.Written;
        ASSERT_TRUE(WaitUntil(std::to_string(Step.Written) + " bytes waiting", [&] { return Thread->Waiting() == Step.Written; }));
        EXPECT_EQ(Thread->Capacity(), Step.Capacity) << "after " << Step.Written << " bytes";
    }
    CloseAndClear(Pipe.Write);
    WaitForEnd();

    // Pulled in pieces of 1024 bytes, appended to what the buffer holds.
    for (const Cardinal Expected : {1024u, 1024u, 952u})
        EXPECT_EQ(Thread->ReadBuffer(Pulled, CPS_BUFFER_SIZE), Expected);
    EXPECT_EQ(Thread->ReadBuffer(Pulled, CPS_BUFFER_SIZE), 0u);
    EXPECT_EQ(Pulled, Bytes) << "bytes collected before the pipe broke stay available";
    EXPECT_GT(Notifications, 0);
    EXPECT_EQ(ForeignNotifications, 0) << "every notification names the owner";
}

TEST_F(ReadThreadTest, ZeroByteReadIsStillNotified)
{
    Thread = std::make_unique<TTestReadThread>(&Owner, TOwnedHandle(Pipe.ExtractRead()), Window);
    Thread->AppendRead(0);
    ASSERT_TRUE(WaitUntil("one notification", [this] { return Notifications == 1; }));
    EXPECT_EQ(ForeignNotifications, 0);
    AnsiString Pulled;
    EXPECT_EQ(Thread->ReadBuffer(Pulled, CPS_BUFFER_SIZE), 0u);
    EXPECT_TRUE(Pulled.empty());
    Thread.reset();  // never started
}

TEST_F(ReadThreadTest, StopRequestEndsABlockedReadAtOnce)
{
    Start(Pipe.ExtractRead());
    ASSERT_TRUE(WriteAll(Pipe.Write, "a"));
    ASSERT_TRUE(WaitUntil("one notification", [this] { return Notifications == 1; }));

    // The thread is in (or about to enter) its next read of an empty pipe,
    // and the writer stays silent: the stop request wakes that read.
    Thread->TerminateThread();
    WaitForEnd();
    EXPECT_EQ(Thread->PullAll(), "a");
    ExpectReadEndClosed();
}

TEST_F(ReadThreadTest, CloseReadEndsTheLoopAndClosesTheReadEnd)
{
    Start(Pipe.ExtractRead());
    ASSERT_TRUE(WriteAll(Pipe.Write, "a"));
    ASSERT_TRUE(WaitUntil("one notification", [this] { return Notifications == 1; }));
    Thread->CloseRead();  // the writer stays silent: the read is woken
    WaitForEnd();
    EXPECT_FALSE(Thread->Terminated());
    ExpectReadEndClosed();
}

TEST_F(ReadThreadTest, PersistentReadErrorEndsTheLoop)
{
    // The write end cannot be read: every read fails with an error other
    // than a broken pipe. The loop must give up instead of spinning.
    const THandle WriteEnd = Pipe.Write;
    Pipe.Write = 0;
    Start(WriteEnd);
    WaitForEnd();
    EXPECT_EQ(Notifications, 0);
}

TEST_F(ReadThreadTest, HoldsAtMost131072BytesAndAStopRequestEndsTheWaitForRoom)
{
    Start(Pipe.ExtractRead());
    std::atomic<bool> Broken{false};
    std::thread Writer([&] {
        const std::string Block(CPS_BUFFER_SIZE, 'z');
        while (WriteAll(Pipe.Write, Block)) {
        }
        Broken = true;
    });

    // Nobody pulls: the thread fills its buffer until the next piece does not
    // fit and then waits for room.
    EXPECT_TRUE(WaitUntil("a full buffer", [&] {
        return Thread->Waiting() > TReadThread::kMaxInputBufferSize - CPS_BUFFER_SIZE;
    }));
    EXPECT_EQ(Thread->Capacity(), TReadThread::kMaxInputBufferSize);

    Thread->TerminateThread();
    EXPECT_TRUE(WaitUntil("the stop request to end the wait for room", [this] { return Ended > 0; }));
    Writer.join();  // the writer ends when the read end is closed
    Thread->WaitFor();
    EXPECT_TRUE(Broken) << "the writer sees the read end closed";
    const std::string Pulled = Thread->PullAll();
    EXPECT_EQ(Pulled, std::string(Pulled.size(), 'z'));
    EXPECT_GT(Pulled.size(), TReadThread::kMaxInputBufferSize - CPS_BUFFER_SIZE);
    EXPECT_LE(Pulled.size(), TReadThread::kMaxInputBufferSize);
}

}  // namespace
