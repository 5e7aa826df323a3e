#include "linux/SigPipe.linux.h"

#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace posix {

namespace {

thread_local bool SigPipeBlockedForGood = false;

// RWF_NOSIGNAL, which older headers do not name.
constexpr int kWriteRaisingNoSignal = 0x100;
// Cleared for good when the kernel refuses the flag (before Linux 6.18).
std::atomic<bool> KernelTakesNoSignalFlag{true};

sigset_t PipeOnly()
{
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGPIPE);
    return Set;
}

}  // namespace

ssize_t WriteWithoutSigPipe(int Fd, const void* Buffer, std::size_t Size)
{
    // One system call instead of three: the guard's two mask changes cost as
    // much as the write itself.
    if (KernelTakesNoSignalFlag.load(std::memory_order_relaxed)) {
        iovec Piece{const_cast<void*>(Buffer), Size};
        const ssize_t Result = pwritev2(Fd, &Piece, 1, -1, kWriteRaisingNoSignal);
        if (Result >= 0 || errno != EOPNOTSUPP)
            return Result;
        KernelTakesNoSignalFlag.store(false, std::memory_order_relaxed);
    }
    TSigPipeGuard Guard;
    const ssize_t Result = write(Fd, Buffer, Size);
    if (Result < 0 && errno == EPIPE) {
        Guard.ConsumeRaisedSignal();
        errno = EPIPE;
    }
    return Result;
}

void BlockSigPipeForThisThread()
{
    const sigset_t Set = PipeOnly();
    SigPipeBlockedForGood = pthread_sigmask(SIG_BLOCK, &Set, nullptr) == 0;
}

TSigPipeGuard::TSigPipeGuard() : FPipeSet(PipeOnly())
{
    // In such a thread only its own writes raise SIGPIPE for it (the signal
    // goes to the writing thread), and each is taken back at once.
    if (SigPipeBlockedForGood)
        return;
    FRestore = pthread_sigmask(SIG_BLOCK, &FPipeSet, &FOldMask) == 0;
    // Where it was not blocked, none can be pending: it would have been
    // taken. Where the host blocks it itself, one may wait for the host.
    if (FRestore && sigismember(&FOldMask, SIGPIPE) == 1) {
        sigset_t Pending;
        sigemptyset(&Pending);
        sigpending(&Pending);
        FWasPending = sigismember(&Pending, SIGPIPE) == 1;
    }
}

TSigPipeGuard::~TSigPipeGuard()
{
    if (FRestore)
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
}

void TSigPipeGuard::ConsumeRaisedSignal()
{
    if (FWasPending)
        return;
    const timespec NoWait{0, 0};
    RetryOnInterrupt([&] { return sigtimedwait(&FPipeSet, nullptr, &NoWait); });
}

}  // namespace posix

}  // namespace cps
