// The ANSI code page is UTF-8 here: the bytes are the text.
#include <platform/Text.h>

namespace cps {

std::string_view AnsiToUtf8(std::string_view Ansi, std::string&)
{
    return Ansi;
}

}  // namespace cps
