#include "PlainEcho.h"

#include <cstring>

namespace interactive {

bool TPlainEcho::RoundTrip(const char* Line, std::size_t Size)
{
    if (!Send(Line, Size))
        return false;
    char Back[256];
    std::size_t Got = 0;
    while (Got < Size)
        if (!Receive(Back, sizeof Back, Got))
            return false;
    return Got == Size && std::memcmp(Back, Line, Size) == 0;
}

void THandOver::Put(const char* Bytes, std::size_t Size)
{
    std::lock_guard Lock(FLock);
    if (Size > 0)
        FBytes.append(Bytes, Size);
    else
        FEnded = true;
}

bool THandOver::Take(char* Back, std::size_t Capacity, std::size_t& Got)
{
    std::lock_guard Lock(FLock);
    if (FEnded || Got + FBytes.size() > Capacity)
        return false;
    std::memcpy(Back + Got, FBytes.data(), FBytes.size());
    Got += FBytes.size();
    FBytes.clear();
    return true;
}

}  // namespace interactive
