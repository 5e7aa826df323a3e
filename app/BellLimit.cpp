#include "BellLimit.h"

bool TBellLimit::Admit(TClock::time_point Now)
{
    if (FLastRung && Now - *FLastRung < kInterval)
        return false;
    FLastRung = Now;
    return true;
}
