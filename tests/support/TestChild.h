// Finding and starting the test child program (tests/child) from a test.
#pragma once

#include <vector>

#include <platform/Types.h>

using namespace cps;

namespace testsupport {

// The test child's path, as the program under test names it (on Windows
// under Wine a Z:\ path).
String ChildPath();
// Argument quoted for a command line of this backend, so that the started
// program receives it unchanged as one argument (Linux: shell-like quoting;
// Windows: the C runtime's rules).
String QuoteArgument(const String& Argument);
// The command line that runs the test child with Arguments, each quoted:
// ChildCommandLine({u"exit", u"3"}).
String ChildCommandLine(const std::vector<String>& Arguments);

}  // namespace testsupport
