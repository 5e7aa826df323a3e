// What the component is compared with, per backend: the same children
// started and talked to by plain system calls, and this process's counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <platform/Types.h>

namespace interactive {

// The children of the benchmark: one that ends at once, one that prints one
// 32-byte line (31 characters and LF) and ends, one that echoes its input,
// one that writes lines until its output breaks (for the component only).
enum TChildKind { ckTrue, ckOneLine, ckEcho, ckFlood };
constexpr std::size_t kLineBytes = 32;

// The command line of the child, for the component.
cps::String ChildCommandLine(TChildKind Kind);
// The 31 characters the one-line child prints before its LF.
const char* OneLineText();

// One start of the child by plain system calls: with Redirect its output on
// a new pipe read to its end, then a wait for its exit. False when it could
// not be started or its output was not the expected one.
bool PlainStart(TChildKind Kind, bool Redirect);

// The echoing child on two plain pipes, driven by blocking writes and reads.
class TPlainEcho {
public:
    virtual ~TPlainEcho() = default;
    // Writes Size bytes (at most 256) and reads until as many have come back;
    // false when the pipe broke or other bytes came back.
    bool RoundTrip(const char* Line, std::size_t Size);

protected:
    // Writes the Size bytes of Line; false when not all went.
    virtual bool Send(const char* Line, std::size_t Size) = 0;
    // Waits for bytes and appends them to Back, which holds Got of Capacity;
    // false when the pipe broke or they do not fit.
    virtual bool Receive(char* Back, std::size_t Capacity, std::size_t& Got) = 0;
};
// Null when the child could not be started.
std::unique_ptr<TPlainEcho> StartPlainEcho();
// The same child with the component's thread roles and nothing else: a
// reader thread blocks in reads of the output pipe and hands the bytes to the
// writing thread through a lock-guarded buffer and an eventfd (Windows: an
// event), on which the writer blocks. The least a design with a separate read
// thread costs per round trip. Null when the child could not be started.
std::unique_ptr<TPlainEcho> StartThreadedEcho();

// Context switches of this process so far (all its threads); -1 where the
// system does not count them.
std::int64_t ContextSwitches();

// System calls made by this process (all its threads, not its children)
// while it does Count times what Mode names: this program is started again
// with --traced MODE COUNT under a tracer that counts them between the two
// marks it makes (MarkCounting). -1 where the system offers no count.
double SystemCallsPerOperation(const char* Mode, int Count);
// The marks a traced run makes around what it measures.
void MarkCounting(bool Start);

}  // namespace interactive
