#include "RawTextSplitter.h"

#include <platform/Text.h>

namespace cps {

std::string_view TRawTextSplitter::Split(const char* Data, std::size_t Count)
{
    if (!FTail.empty()) {
        FJoined.clear();
        FJoined.reserve(FTail.size() + Count);
        FJoined.append(FTail).append(Data, Count);
        Data = FJoined.data();
        Count = FJoined.size();
    }
    const std::size_t Complete = Count - IncompleteAnsiTail(Data, Count);
    FTail.assign(Data + Complete, Count - Complete);
    return {Data, Complete};
}

std::string_view TRawTextSplitter::Rest()
{
    FJoined.swap(FTail);
    FTail.clear();
    return FJoined;
}

}  // namespace cps
