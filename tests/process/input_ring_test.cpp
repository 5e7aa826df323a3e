// The read thread's ring on its own, filled the way the read loop fills it:
// growth, the room each read gets, one notification until the owner has
// emptied it, and the bound on what it holds.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <platform/CriticalSection.h>

#include "InputRing.h"
#include "support/Wait.h"

using namespace cps;

namespace {

using testsupport::WaitUntil;

constexpr Cardinal kReadSize = 65536;  // what the read thread asks for

std::string Pattern(std::size_t Size, std::size_t Seed)
{
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>((I * 131 + Seed) % 251);
    return Bytes;
}

// A ring with its lock, stepped as the read loop and its owner step it.
struct TRingUser {
    TCriticalSection Lock;
    TInputRing Ring;

    // One read of up to Size bytes of Data: the room it gets, the bytes it
    // puts there, the commit. Returns the bytes read; Notify says whether
    // the commit asked to tell the owner.
    Cardinal Read(const char* Data, std::size_t Size, bool* Notify = nullptr)
    {
        std::unique_lock Guard(Lock);
        Cardinal Room = 0;
        char* Space = Ring.FreeSpace(Guard, kReadSize, Room);
        if (Room == 0)
            return 0;  // stopped: the loop ends without a read
        const Cardinal Count = static_cast<Cardinal>(std::min<std::size_t>(Room, Size));
        if (Count > 0)
            std::memcpy(Space, Data, Count);
        const bool Told = Ring.Commit(Count, Room);
        if (Notify)
            *Notify = Told;
        return Count;
    }
    Cardinal Pull(std::string& Bytes, Cardinal MaxSize = CPS_BUFFER_SIZE)
    {
        std::lock_guard Guard(Lock);
        return Ring.Pull(Bytes, MaxSize);
    }
    std::string PullAll()
    {
        std::string Bytes;
        while (Pull(Bytes) > 0) {
        }
        return Bytes;
    }
    Cardinal Capacity()
    {
        std::lock_guard Guard(Lock);
        return Ring.Capacity();
    }
    Cardinal Waiting()
    {
        std::lock_guard Guard(Lock);
        return Ring.Waiting();
    }
};

TEST(InputRing, GrowsByDoublingWhenAReadFillsItsRoomAndHandsOutPiecesOf1024Bytes)
{
    TRingUser User;
    EXPECT_EQ(User.Capacity(), TInputRing::kInitialSize);
    std::string Pulled = "before";
    EXPECT_EQ(User.Pull(Pulled), 0u) << "nothing has arrived yet";
    EXPECT_EQ(Pulled, "before") << "an empty pull leaves the buffer alone";
    Pulled.clear();

    // A child that writes 3000 bytes before the owner pulls anything: a read
    // that fills all the room it was given makes the ring double before the
    // next one; one that does not leaves it as it is.
    const std::string Bytes = Pattern(3000, 1);
    const struct {
        Cardinal Read;
        Cardinal Capacity;
    } Steps[] = {{1024, 2048}, {1024, 4096}, {952, 4096}};
    std::size_t Sent = 0;
    for (const auto& Step : Steps) {
        EXPECT_EQ(User.Read(Bytes.data() + Sent, Bytes.size() - Sent), Step.Read) << "after " << Sent << " bytes";
        Sent += Step.Read;
        EXPECT_EQ(User.Waiting(), Sent);
        EXPECT_EQ(User.Capacity(), Step.Capacity) << "after " << Sent << " bytes";
    }

    for (const Cardinal Expected : {1024u, 1024u, 952u})
        EXPECT_EQ(User.Pull(Pulled), Expected);
    EXPECT_EQ(User.Pull(Pulled), 0u);
    EXPECT_EQ(Pulled, Bytes);
    EXPECT_EQ(User.Capacity(), 4096u) << "the ring is never shrunk";
}

TEST(InputRing, OneNotificationCoversEveryReadUntilTheOwnerFindsItEmpty)
{
    // A read of no bytes (a zero-byte write on a Windows pipe) tells the
    // owner too.
    TRingUser User;
    bool Notify = false;
    EXPECT_EQ(User.Read("", 0, &Notify), 0u);
    EXPECT_TRUE(Notify) << "a read of no bytes";
    EXPECT_EQ(User.Read("ab", 2, &Notify), 2u);
    EXPECT_FALSE(Notify) << "a notification is pending";
    std::string Pulled;
    EXPECT_EQ(User.Pull(Pulled, 1), 1u);
    EXPECT_EQ(User.Read("c", 1, &Notify), 1u);
    EXPECT_FALSE(Notify) << "the owner has not found the ring empty yet";
    EXPECT_EQ(User.PullAll(), "bc");
    EXPECT_EQ(User.Read("d", 1, &Notify), 1u);
    EXPECT_TRUE(Notify) << "the owner found it empty";
    EXPECT_EQ(User.Read("", 0, &Notify), 0u);
    EXPECT_FALSE(Notify);
    EXPECT_EQ(User.PullAll(), "d");
    EXPECT_EQ(User.Read("", 0, &Notify), 0u);
    EXPECT_TRUE(Notify) << "a read of no bytes, after the owner emptied it";
}

TEST(InputRing, AWriteNoLargerThanHalfTheRingArrivesInOneRead)
{
    // The room of a read is set up while the previous read's bytes still
    // wait, and the owner pulls them before the next write arrives, as an
    // owner that keeps up does.
    TRingUser User;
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
        const Cardinal HalfRing = User.Capacity() / 2;
        std::vector<Cardinal> Reads;
        for (std::size_t Done = 0; Done < Piece.size();) {
            std::unique_lock Guard(User.Lock);
            Cardinal Room = 0;
            char* Space = User.Ring.FreeSpace(Guard, kReadSize, Room);
            Guard.unlock();
            Pulled += User.PullAll();
            const Cardinal Count = static_cast<Cardinal>(std::min<std::size_t>(Room, Piece.size() - Done));
            std::memcpy(Space, Piece.data() + Done, Count);
            Guard.lock();
            User.Ring.Commit(Count, Room);
            Reads.push_back(Count);
            Done += Count;
        }
        if (Piece.size() <= HalfRing) {
            EXPECT_EQ(Reads.size(), 1u) << "piece " << I << " of " << Piece.size() << " bytes, ring of "
                                        << 2 * HalfRing << ": the first read took " << Reads.front();
        }
        Sent += Piece;
    }
    Pulled += User.PullAll();
    EXPECT_EQ(Pulled.size(), Sent.size());
    EXPECT_TRUE(Pulled == Sent) << "the bytes moved to the ring's front stay in order";
}

TEST(InputRing, HoldsAtMost131072BytesAndWaitsForRoomUntilAPullOrAStop)
{
    TRingUser User;
    const std::string Block(CPS_BUFFER_SIZE, 'z');
    std::atomic<std::size_t> Filled{0};
    std::atomic<bool> Stopped{false};
    // The read loop's side: reads until the ring gives it no room.
    std::thread Filler([&] {
        for (;;) {
            const Cardinal Count = User.Read(Block.data(), Block.size());
            if (Count == 0)
                break;
            Filled += Count;
        }
        Stopped = true;
    });

    // Nobody pulls: the ring fills up to its bound and the filler waits.
    EXPECT_TRUE(WaitUntil("a full ring", [&] { return User.Waiting() == TInputRing::kMaxSize; }));
    EXPECT_EQ(User.Capacity(), TInputRing::kMaxSize);
    // A pull of half the ring lets it go on until the ring is full again.
    std::string Pulled;
    while (Pulled.size() < TInputRing::kMaxSize / 2)
        User.Pull(Pulled);
    EXPECT_TRUE(WaitUntil("the ring full again", [&] { return Filled == TInputRing::kMaxSize + Pulled.size(); }));
    EXPECT_EQ(User.Waiting(), TInputRing::kMaxSize);
    EXPECT_FALSE(Stopped);

    {
        std::lock_guard Guard(User.Lock);
        User.Ring.Stop();
    }
    Filler.join();
    EXPECT_TRUE(Stopped);
    Pulled += User.PullAll();
    EXPECT_EQ(Pulled.size(), Filled.load());
    EXPECT_EQ(Pulled, std::string(Pulled.size(), 'z'));
}

}  // namespace
