#include "support/TestChild.h"

using namespace cps;

namespace testsupport {

String QuoteArgument(const String& Argument)
{
    if (!Argument.empty() && Argument.find_first_not_of(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                        u"0123456789_-+=.,/:@%") == String::npos)
        return Argument;
    // Single quotes keep everything; a quote itself is closed, escaped, reopened.
    String Result = u"'";
    for (const char16_t C : Argument) {
        if (C == u'\'')
            Result += u"'\\''";
        else
            Result += C;
    }
    return Result + u"'";
}

}  // namespace testsupport
