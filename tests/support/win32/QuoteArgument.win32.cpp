#include "support/TestChild.h"

using namespace cps;

namespace testsupport {

String QuoteArgument(const String& Argument)
{
    if (!Argument.empty() && Argument.find_first_of(u" \t\n\v\"") == String::npos)
        return Argument;
    // Inside quotes, backslashes are literal unless they precede a quote:
    // then each is doubled, and the quote itself gets one more.
    String Result = u"\"";
    std::size_t Backslashes = 0;
    for (const char16_t C : Argument) {
        if (C == u'\\') {
            ++Backslashes;
            continue;
        }
        Result.append(C == u'"' ? Backslashes * 2 + 1 : Backslashes, u'\\');
        Backslashes = 0;
        Result += C;
    }
    Result.append(Backslashes * 2, u'\\');
    return Result + u"\"";
}

}  // namespace testsupport
