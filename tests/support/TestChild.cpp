/*
 * Builds the child's command line from its path and arguments, joined by single spaces.
 */
#include "support/TestChild.h"

#include <platform/Text.h>

using namespace cps;

namespace testsupport {

String ChildPath()
{
    return Utf8ToString(CPS_TEST_CHILD);
}

String ChildCommandLine(const std::vector<String>& Arguments)
{
    // The path is quoted like the arguments, as it may contain spaces.
    String CommandLine = QuoteArgument(ChildPath());
    for (const String& Argument : Arguments)
        CommandLine += u" " + QuoteArgument(Argument);
    return CommandLine;
}

}  // namespace testsupport
