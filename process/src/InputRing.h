// The read thread's input buffer: a ring that pipe reads land in straight
// away and that the owner empties, and the rule of one notification until the
// owner has found it empty.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <platform/CriticalSection.h>

#include <process/ConsoleTypes.h>

namespace cps {

// Not locked itself: its user holds one lock around every call (FreeSpace's
// wait for room releases it meanwhile). One thread fills the ring, another
// empties it.
class TInputRing {
public:
    // The ring starts at one piece and doubles up to this bound.
    static constexpr Cardinal kInitialSize = CPS_BUFFER_SIZE;
    static constexpr Cardinal kMaxSize = 131072;

    TInputRing();

    Cardinal Capacity() const { return FSize; }
    Cardinal Waiting() const { return FEnd; }  // bytes not pulled yet

    // The free part of the ring after its waiting bytes, at most MaxSize
    // long, growing the ring when it is full and waiting for room (releasing
    // Lock) when it is full at its largest; Size 0 after Stop. While the
    // owner keeps up, Size is at least min(MaxSize, half the ring): the ring
    // grows or its waiting bytes move to its front first.
    char* FreeSpace(std::unique_lock<TCriticalSection>& Lock, Cardinal MaxSize, Cardinal& Size);
    // The Size bytes a read put at FreeSpace, which gave it Room, are waiting
    // now. True when the owner has to be told (also for 0 bytes): one
    // notification covers every commit until a Pull finds the ring empty.
    bool Commit(Cardinal Size, Cardinal Room);
    // Moves the oldest min(MaxSize, waiting) bytes to the end of Buffer and
    // returns their number; 0 (Buffer untouched) when nothing is waiting,
    // after which the next commit tells the owner again.
    Cardinal Pull(AnsiString& Buffer, Cardinal MaxSize);
    // Ends a wait for room, now and for good.
    void Stop();

private:
    // Doubles the ring, keeping the waiting bytes.
    void Grow();

    // The FEnd waiting bytes start at FStart and wrap at FSize, so neither a
    // pull nor a commit moves the bytes that stay (only FreeSpace may move a
    // few to the front). The owner only touches the waiting bytes, and only
    // the filling thread grows the ring.
    std::unique_ptr<char[]> FBuffer;
    Cardinal FSize = kInitialSize;
    Cardinal FEnd = 0;
    Cardinal FStart = 0;
    bool FStopped = false;
    // Signalled when the owner pulls bytes, and by Stop.
    std::condition_variable_any FRoomAvailable;
    bool FWaitingForRoom = false;
    // Set when a commit asks for a notification, cleared when a pull finds
    // the ring empty.
    bool FNotificationPending = false;
    // Whether the owner had emptied the ring before the latest bytes came
    // (their commit asked for a notification).
    bool FOwnerKeepsUp = true;
};

}  // namespace cps
