// The ANSI code page is UTF-8 here: the bytes are the text.
#include <platform/Text.h>

namespace cps {

bool AnsiToUtf8(const char*, std::size_t, std::string&)
{
    return false;
}

}  // namespace cps
