// Splitting a command line into the argument vector of a program.
#pragma once

#include <string>
#include <vector>

namespace cps {

namespace posix {

// Splits CommandLine (UTF-8) into words the way a shell quotes, without any
// expansion: blanks (space, tab, CR, LF) separate words; 'single quotes' keep
// everything literally; "double quotes" keep everything except that a
// backslash escapes \" \\ \$ \` and removes a following line break; outside
// quotes a backslash keeps the next character literally. An unterminated
// quote runs to the end of the line. '' and "" make empty words.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

}  // namespace posix

}  // namespace cps
