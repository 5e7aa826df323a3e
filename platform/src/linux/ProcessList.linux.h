// Reading the processes of the system from /proc.
#pragma once

#include <sys/types.h>

#include <vector>

namespace cps {

namespace posix {

struct TProcStat {
    pid_t Pid;
    pid_t ParentPid;
    char State;  // 'R', 'S', ... 'Z' for a zombie
};

// Every process listed in /proc; one that ends meanwhile is just missing.
// False with errno set when /proc cannot be read.
bool ReadProcessList(std::vector<TProcStat>& List);

}  // namespace posix

}  // namespace cps
