// What the process tests expect that differs between the backends: the OS
// error codes of failed starts and the exit codes that only one OS has.
#pragma once

#include <vector>

#include <platform/Types.h>

using namespace cps;

namespace process_test {

// The error of a start whose program does not exist.
extern const Cardinal kErrorProgramNotFound;
// ... whose program is a file that cannot be executed.
extern const Cardinal kErrorNotExecutable;
// ... whose current directory does not exist.
extern const Cardinal kErrorBadDirectory;
// The exit code of a child that dies of an access violation.
extern const Cardinal kCrashExitCode;
// Exit codes a child can end with besides 0, 1 and 255.
extern const std::vector<Cardinal> kMoreExitCodes;

}  // namespace process_test
