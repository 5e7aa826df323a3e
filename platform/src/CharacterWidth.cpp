#include <platform/CharacterWidth.h>

#include <algorithm>
#include <iterator>

namespace cps {

namespace {

struct TCodeRange {
    char32_t First;
    char32_t Last;
};

#include "UnicodeWidthTable.inc"

bool InTable(const TCodeRange* Begin, const TCodeRange* End, char32_t Code)
{
    const TCodeRange* Found =
        std::lower_bound(Begin, End, Code, [](const TCodeRange& Range, char32_t Value) { return Range.Last < Value; });
    return Found != End && Found->First <= Code;
}

}  // namespace

int CharacterWidth(char32_t Code)
{
    // Below the first combining mark every character takes one cell.
    if (Code < std::begin(kZeroWidth)->First)
        return 1;
    if (InTable(std::begin(kZeroWidth), std::end(kZeroWidth), Code))
        return 0;
    return InTable(std::begin(kDoubleWidth), std::end(kDoubleWidth), Code) ? 2 : 1;
}

}  // namespace cps
