#include "InputRing.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cps {

TInputRing::TInputRing() : FBuffer(new char[kInitialSize]) {}

Cardinal TInputRing::Pull(AnsiString& Buffer, Cardinal MaxSize)
{
    const Cardinal Count = std::min(MaxSize, FEnd);
    if (Count == 0) {
        // The owner has emptied the ring: the next commit has to tell it.
        FNotificationPending = false;
        return 0;
    }
    const Cardinal First = std::min(Count, FSize - FStart);
    Buffer.append(FBuffer.get() + FStart, First);
    Buffer.append(FBuffer.get(), Count - First);
    FStart = (FStart + Count) % FSize;
    FEnd -= Count;
    // The waiting thread is woken once half the ring is free, not after
    // every pull: a drain pulls until the ring is empty, so that point is
    // always reached, and each wake-up then lets it commit many reads.
    if (FWaitingForRoom && FSize - FEnd >= FSize / 2)
        FRoomAvailable.notify_one();
    return Count;
}

void TInputRing::Stop()
{
    FStopped = true;
    FRoomAvailable.notify_all();
}

char* TInputRing::FreeSpace(std::unique_lock<TCriticalSection>& Lock, Cardinal MaxSize, Cardinal& Size)
{
    while (FEnd == FSize) {
        if (FSize < kMaxSize) {
            Grow();
        } else {
            // Nothing is dropped: the thread stops reading, the pipe fills
            // and the child blocks until the owner catches up.
            if (FStopped) {
                Size = 0;
                return nullptr;
            }
            FWaitingForRoom = true;
            FRoomAvailable.wait(Lock);
            FWaitingForRoom = false;
        }
    }
    // Only the filling thread moves an empty ring's start: a pull cannot, as
    // a read into the free part may be under way.
    if (FEnd == 0)
        FStart = 0;
    // The room is set up before the read waits, mostly while the previous
    // read's bytes still wait for an owner who pulls them soon after. So a
    // read gets half the ring in one piece at least: a write no larger than
    // that arrives in one read, not split at the ring's end into pieces that
    // raise an event each. The ring grows for it only while the owner keeps
    // up; for one that falls behind it keeps the size its reads gave it.
    const Cardinal Wanted = std::min(MaxSize, FSize / 2);
    while (FOwnerKeepsUp && FSize - FEnd < Wanted && FSize < kMaxSize)
        Grow();
    Cardinal Tail = (FStart + FEnd) % FSize;
    if (Tail >= FStart && FSize - Tail < Wanted && FEnd <= FSize / 2) {
        // The free part is cut in two by the ring's end: the waiting bytes
        // (no more than half the ring) move to its front.
        std::memmove(FBuffer.get(), FBuffer.get() + FStart, FEnd);
        FStart = 0;
        Tail = FEnd;
    }
    // The free part ends at the ring's end or where the waiting bytes start.
    const Cardinal Contiguous = Tail >= FStart ? FSize - Tail : FStart - Tail;
    Size = std::min(MaxSize, Contiguous);
    return FBuffer.get() + Tail;
}

void TInputRing::Grow()
{
    const Cardinal NewSize = FSize * 2;
    std::unique_ptr<char[]> Grown(new char[NewSize]);
    const Cardinal First = std::min(FEnd, FSize - FStart);
    std::memcpy(Grown.get(), FBuffer.get() + FStart, First);
    std::memcpy(Grown.get() + First, FBuffer.get(), FEnd - First);
    FBuffer = std::move(Grown);
    FSize = NewSize;
    FStart = 0;
}

bool TInputRing::Commit(Cardinal Size, Cardinal Room)
{
    FEnd += Size;
    // A read that filled all the room it was given suggests that more was
    // waiting in the pipe: the ring doubles for the next one, so that a
    // flood is read in large pieces while a quiet child keeps a small buffer.
    if (Size == Room && FSize < kMaxSize)
        Grow();
    // A notification already on its way is answered by a drain that pulls
    // until the ring is empty, these bytes included: another one would only
    // cost the owner's thread a wake-up and an empty drain.
    FOwnerKeepsUp = !FNotificationPending;
    if (FNotificationPending)
        return false;
    FNotificationPending = true;
    return true;
}

}  // namespace cps
