// Reading the processes of the system from /proc.
#pragma once

#include <sys/types.h>

#include <vector>

namespace cps {

namespace posix {

struct TProcStat {
    pid_t Pid;
    pid_t ParentPid;
    pid_t Group;    // process group
    pid_t Session;
    char State;  // 'R', 'S', ... 'Z' for a zombie
    unsigned long long StartTime;  // clock ticks after boot
};

// The /proc entry of process Pid; false with errno set when it has none.
bool ReadProcessStat(pid_t Pid, TProcStat& Stat);

// Every process listed in /proc; one that ends meanwhile is just missing.
// False with errno set when /proc cannot be read.
bool ReadProcessList(std::vector<TProcStat>& List);

}  // namespace posix

}  // namespace cps
