#include "support/ThreadProbes.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <platform/Text.h>

using namespace cps;

int CurrentThreadPriorityLevel()
{
    errno = 0;
    return -getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

Cardinal CurrentThreadOsId()
{
    return static_cast<Cardinal>(gettid());
}

bool CurrentThreadDebugName(String& Name)
{
    char Buffer[64] = {};
    if (pthread_getname_np(pthread_self(), Buffer, sizeof Buffer) != 0)
        return false;
    Name = Utf8ToString(Buffer);
    return true;
}
