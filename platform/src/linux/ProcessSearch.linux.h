// The files a process start may run.
#pragma once

#include <string>
#include <vector>

namespace cps {

namespace posix {

// The absolute paths the program Name may be at, in the order they are to be
// tried, or an errno value (ENOENT for an empty Name). With SearchPath and a
// Name without '/', one in each directory of PATH (of this process; "/bin:
// /usr/bin" when unset), an empty entry meaning the current directory;
// otherwise Name itself. A relative path is made absolute against this
// process's current directory, since the child changes its directory before
// it executes it. Nothing is looked at on disk: the child tries them with
// exec (ProcessSpawn), which costs this process no system call per entry.
int ProgramCandidates(const std::string& Name, bool SearchPath, std::vector<std::string>& Paths);

}  // namespace posix

}  // namespace cps
