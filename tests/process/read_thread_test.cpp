// The pipe read thread on its own: buffer growth and pieces, the stop request,
// the end of the loop, and the bound on what it holds for its owner.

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

// The read loop's steps with the test as the thread: the room of a read is
// set up while the previous read's bytes still wait, and the owner pulls
// them before the next write arrives, as an owner that keeps up does.
class TReadLoopSteps : public TTestReadThread {
public:
    using TTestReadThread::TTestReadThread;

    // Piece arrives through as many reads as its room needs; returns their sizes.
    std::vector<Cardinal> Arrive(const std::string& Piece, std::string& Pulled)
    {
        std::vector<Cardinal> Reads;
        for (std::size_t Done = 0; Done < Piece.size();) {
            std::unique_lock Lock(FReadLock);
            Cardinal Room = 0;
            char* Space = FreeSpace(Lock, kMaxReadSize, Room);
            Lock.unlock();
            Pulled += PullAll();
            const Cardinal Count = static_cast<Cardinal>(std::min<std::size_t>(Room, Piece.size() - Done));
            std::memcpy(Space, Piece.data() + Done, Count);
            Lock.lock();
            AppendInput(Lock, Count, Room);
            Reads.push_back(Count);
            Done += Count;
        }
        return Reads;
    }
};

TEST_F(ReadThreadTest, AWriteNoLargerThanHalfTheRingArrivesInOneRead)
{
    TReadLoopSteps Steps(&Owner, TOwnedHandle(Pipe.ExtractRead()), Window);
    // Sizes around the ring's sizes, in an order that leaves the waiting
    // bytes anywhere in it: near its end, wrapped, or at its largest.
    const std::size_t Sizes[] = {1000, 500,   24,    1023,  1024,  1025,  511,   512,   513,   2047,  2048,
                                 2049, 100,   4095,  4096,  4097,  3000,  8191,  8192,  8193,  1,     16385,
                                 7000, 32767, 32768, 32769, 20000, 65535, 65536, 65537, 60000, 65536, 40000,
                                 30000, 65536, 1000, 65536, 500};
    std::string Sent;
    std::string Pulled;
    for (std::size_t I = 0; I < std::size(Sizes); ++I) {
        const std::string Piece = Pattern(Sizes[I], I);
        const Cardinal HalfRing = Steps.Capacity() / 2;
        const std::vector<Cardinal> Reads = Steps.Arrive(Piece, Pulled);
        if (Piece.size() <= HalfRing) {
            EXPECT_EQ(Reads.size(), 1u) << "piece " << I << " of " << Piece.size() << " bytes, ring of "
                                        << 2 * HalfRing << ": the first read took " << Reads.front();
        }
        Sent += Piece;
    }
    Pulled += Steps.PullAll();
    EXPECT_EQ(Pulled.size(), Sent.size());
    EXPECT_TRUE(Pulled == Sent) << "the bytes moved to the ring's front stay in order";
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
