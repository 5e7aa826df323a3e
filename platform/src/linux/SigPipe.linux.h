// Writing to a pipe without reader raises SIGPIPE, whose default kills the
// program; writes here are to fail with EPIPE instead. No handler is
// installed, so the host program's own signal set-up stays untouched: a
// write asks the kernel for no signal (RWF_NOSIGNAL, Linux 6.18 and later);
// on an older kernel the worker threads of this layer block SIGPIPE for their
// whole life (one call as they start), and any other thread blocks it around
// each write.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace cps {

namespace posix {

// write(2), except that a pipe without reader fails with EPIPE and leaves no
// SIGPIPE behind. Not retried on EINTR.
ssize_t WriteWithoutSigPipe(int Fd, const void* Buffer, std::size_t Size);

// Blocks SIGPIPE in the calling thread for good; a worker thread of this
// layer calls it first thing.
void BlockSigPipeForThisThread();

// Keeps SIGPIPE blocked in the calling thread for the lifetime of the object
// (at no cost in a thread that blocked it for good) and takes back the one a
// write raised meanwhile.
class TSigPipeGuard {
public:
    TSigPipeGuard();
    ~TSigPipeGuard();
    TSigPipeGuard(const TSigPipeGuard&) = delete;
    TSigPipeGuard& operator=(const TSigPipeGuard&) = delete;

    // Called after EPIPE: consumes the SIGPIPE this thread's write raised,
    // unless one was already pending for someone else before.
    void ConsumeRaisedSignal();

private:
    sigset_t FPipeSet;
    sigset_t FOldMask;
    bool FRestore = false;
    bool FWasPending = false;
};

}  // namespace posix

}  // namespace cps
