/*
 * Supplies the Windows error and exit codes that the process tests expect.
 */
#include "process_test_expectations.h"

#include <windows.h>

using namespace cps;

namespace process_test {

const Cardinal kErrorProgramNotFound = ERROR_FILE_NOT_FOUND;
const Cardinal kErrorNotExecutable = ERROR_BAD_EXE_FORMAT;
const Cardinal kErrorBadDirectory = ERROR_DIRECTORY;
const Cardinal kCrashExitCode = 0xC0000005;  // STATUS_ACCESS_VIOLATION
// Windows keeps all 32 bits of an exit code, so values above 255 must survive.
const std::vector<Cardinal> kMoreExitCodes = {2, 256, 1000, 0x7FFFFFFF, 0xFFFFFFFF};

}  // namespace process_test
