#include "Run.h"

#include <platform/Messages.h>

namespace cps {

void TRunToken::Finished() const
{
    if (FRun != nullptr)
        FRun->PostEnd(FTag);
}

void TRun::Begin()
{
    ++FTag;
    FWorkers = 0;
    FWatchError = nullptr;
}

void TRun::Abandon()
{
    ++FTag;
    FWorkers = 0;
}

TRunToken TRun::Join()
{
    ++FWorkers;
    return TRunToken(this, FTag);
}

bool TRun::WorkerEnded(std::intptr_t Tag)
{
    // An end of an abandoned run is stale: its count was dropped.
    if (Tag != FTag || FWorkers == 0)
        return false;
    return --FWorkers == 0;
}

void TRun::PostEnd(std::intptr_t Tag)
{
    os::PostWindowMessage(FOwner.NotifyHandle(), CPS_THREAD_FINISHED, 0, Tag);
}

}  // namespace cps
