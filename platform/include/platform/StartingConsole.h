/// @file
/// Text for the console a program was started from: what a window program
/// prints for --help and --version.
#pragma once

#include <string_view>

namespace cps {

namespace os {
/// The program's standard output or standard error.
enum TConsoleStream { csOutput, csError };

/// Writes Text (UTF-8) to the program's standard output or error as it was
/// started. A Windows window program has those only when they were
/// redirected; otherwise the text goes to the console of the program that
/// started it, if any (joined for the call). True when it was all written;
/// false with the last error set when there is nowhere to write or the
/// write failed.
bool WriteToStartingConsole(std::string_view Text, TConsoleStream Stream = csOutput);
}  // namespace os

}  // namespace cps
