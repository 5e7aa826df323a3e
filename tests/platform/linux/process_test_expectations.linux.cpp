#include "process_test_expectations.h"

#include <cerrno>
#include <csignal>

using namespace cps;

namespace process_test {

const Cardinal kErrorProgramNotFound = ENOENT;
const Cardinal kErrorNotExecutable = EACCES;
const Cardinal kErrorBadDirectory = ENOENT;
const Cardinal kCrashExitCode = 128 + SIGSEGV;
// Exit statuses are 8 bits wide.
const std::vector<Cardinal> kMoreExitCodes = {2, 127, 128, 254};

}  // namespace process_test
