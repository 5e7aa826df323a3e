// Reading the test child's "report" output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

using namespace cps;

namespace process_test {

// argv as the child reported it, argv[0] included.
std::vector<std::string> ReportedArgv(const testsupport::TChildProcess& Child);
// The text after "Key " of the report's line for Key (cwd, env, handles);
// none when the line is missing.
std::optional<std::string> ReportedItem(const testsupport::TChildProcess& Child, const std::string& Key);
// The arguments the child reports when started with the command line
// "<child> report Arguments", its own path and mode left out; none (with a
// test failure) when the child did not start or end as it should.
std::optional<std::vector<std::string>> ArgumentsReported(const String& Arguments);

}  // namespace process_test
