// On Linux the ANSI code page is UTF-8, whatever the locale says: that is what
// terminals and the GUI toolkit assume.
#include <platform/Text.h>

#include "Utf8.h"

namespace cps {

String AnsiToString(const char* Data, std::size_t Count)
{
    return utf8::Decode(Data, Count);
}

void AppendAnsiToString(String& Dest, const char* Data, std::size_t Count)
{
    utf8::DecodeAppend(Dest, Data, Count);
}

std::size_t IncompleteAnsiTail(const char* Data, std::size_t Count)
{
    return utf8::IncompleteTail(Data, Count);
}

AnsiString StringToAnsi(const String& S)
{
    return utf8::Encode(S);
}

}  // namespace cps
