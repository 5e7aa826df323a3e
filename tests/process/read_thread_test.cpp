// The pipe read thread on its own: what arrives in pieces, the stop request,
// the end of the loop, and the bound on what it holds for its owner (the
// ring's own steps: input_ring_test).

#include <atomic>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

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
        Thread = std::make_unique<TReadThread>(&Owner, TOwnedHandle(ReadHandle), Window);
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
    std::unique_ptr<TReadThread> Thread;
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

TEST_F(ReadThreadTest, KeepsWhatArrivedForItsOwnerAndHandsItOutInPiecesOf1024Bytes)
{
    Start(Pipe.ExtractRead());
    AnsiString Pulled = "before";
    EXPECT_EQ(Thread->ReadBuffer(Pulled, CPS_BUFFER_SIZE), 0u) << "nothing has arrived yet";
    EXPECT_EQ(Pulled, "before") << "an empty pull leaves the buffer alone";
    Pulled.clear();

    const std::string Bytes = Pattern(3000, 1);
    ASSERT_TRUE(WriteAll(Pipe.Write, Bytes));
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

TEST_F(ReadThreadTest, StopRequestEndsABlockedReadAtOnce)
{
    Start(Pipe.ExtractRead());
    ASSERT_TRUE(WriteAll(Pipe.Write, "a"));
    ASSERT_TRUE(WaitUntil("one notification", [this] { return Notifications == 1; }));

    // The thread is in (or about to enter) its next read of an empty pipe,
    // and the writer stays silent: the stop request wakes that read.
    Thread->TerminateThread();
    WaitForEnd();
    EXPECT_EQ(PullAll(*Thread), "a");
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

TEST_F(ReadThreadTest, HoldsAtMost131072BytesAndAStopRequestEndsItsWait)
{
    Start(Pipe.ExtractRead());
    std::atomic<bool> Broken{false};
    std::atomic<std::size_t> Sent{0};
    std::thread Writer([&] {
        const std::string Block(CPS_BUFFER_SIZE, 'z');
        while (WriteAll(Pipe.Write, Block))
            Sent += Block.size();
        Broken = true;
    });

    // Nobody pulls: once more than the ring holds has been written, the
    // thread is reading towards a full ring or waits for room in it; the stop
    // request ends either wait.
    ASSERT_TRUE(WaitUntil("more written than the thread holds",
                          [&] { return Sent > TReadThread::kMaxInputBufferSize + CPS_BUFFER_SIZE; }));
    Thread->TerminateThread();
    EXPECT_TRUE(WaitUntil("the stop request to end the thread's wait", [this] { return Ended > 0; }));
    Writer.join();  // the writer ends when the read end is closed
    Thread->WaitFor();
    EXPECT_TRUE(Broken) << "the writer sees the read end closed";
    const std::string Pulled = PullAll(*Thread);
    EXPECT_EQ(Pulled, std::string(Pulled.size(), 'z'));
    EXPECT_GT(Pulled.size(), 0u);
    EXPECT_LE(Pulled.size(), TReadThread::kMaxInputBufferSize);
    EXPECT_EQ(Notifications, 1) << "one notification until the owner pulls";
}

}  // namespace
