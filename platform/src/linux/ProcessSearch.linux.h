// Finding the file a process start runs.
#pragma once

#include <string>

namespace cps {

namespace posix {

// The absolute path of the program Name, or an errno value. With SearchPath
// and a Name without '/', the directories of PATH (of this process; "/bin:
// /usr/bin" when unset) are tried in order, an empty entry meaning the
// current directory; ENOENT when no file was found, EACCES when files were
// found but none is an executable regular file. Otherwise Name itself is
// taken. A relative result is made absolute against this process's current
// directory, since the child changes its directory before it executes it.
int FindProgram(const std::string& Name, bool SearchPath, std::string& Path);

}  // namespace posix

}  // namespace cps
