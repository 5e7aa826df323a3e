#include "linux/SigPipe.linux.h"

#include <pthread.h>

#include <ctime>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace posix {

namespace {

thread_local bool SigPipeBlockedForGood = false;

sigset_t PipeOnly()
{
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGPIPE);
    return Set;
}

}  // namespace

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
