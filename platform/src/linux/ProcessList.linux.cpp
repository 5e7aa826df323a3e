#include "linux/ProcessList.linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cps {

namespace posix {
namespace {

bool IsNumber(const char* Name)
{
    if (*Name == '\0')
        return false;
    for (; *Name; ++Name)
        if (*Name < '0' || *Name > '9')
            return false;
    return true;
}

// "pid (comm) state ppid pgrp session ... starttime ...": comm may hold
// blanks and parentheses, so the fields are read after the last ')'. The
// start time is field 22, the 20th after comm.
bool ReadStat(int DirectoryFd, const char* Path, TProcStat& Stat)
{
    const int Fd = openat(DirectoryFd, Path, O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    char Buffer[1024];
    const ssize_t Size = read(Fd, Buffer, sizeof Buffer - 1);
    close(Fd);
    if (Size <= 0)
        return false;
    Buffer[Size] = '\0';
    const char* Close = std::strrchr(Buffer, ')');
    if (!Close)
        return false;
    char State;
    long Parent, Group, Session;
    unsigned long long StartTime;
    if (std::sscanf(Close + 1, " %c %ld %ld %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &State, &Parent, &Group, &Session, &StartTime) != 5)
        return false;
    Stat.Pid = static_cast<pid_t>(std::strtol(Buffer, nullptr, 10));
    Stat.ParentPid = static_cast<pid_t>(Parent);
    Stat.Group = static_cast<pid_t>(Group);
    Stat.Session = static_cast<pid_t>(Session);
    Stat.State = State;
    Stat.StartTime = StartTime;
    return true;
}

}  // namespace

bool ReadProcessList(std::vector<TProcStat>& List)
{
    List.clear();
    DIR* Proc = opendir("/proc");
    if (!Proc)
        return false;
    const int ProcFd = dirfd(Proc);
    errno = 0;
    while (const dirent* Entry = readdir(Proc)) {
        TProcStat Stat;
        if (IsNumber(Entry->d_name) && ReadStat(ProcFd, (std::string(Entry->d_name) + "/stat").c_str(), Stat))
            List.push_back(Stat);
        // readdir returns null both at the end and on a failure, and only errno tells them apart.
        // ReadStat may have set it for a process that has just ended, so it is cleared before the
        // next call.
        errno = 0;
    }
    const int Error = errno;
    closedir(Proc);
    errno = Error;
    return Error == 0;
}

bool ReadProcessStat(pid_t Pid, TProcStat& Stat)
{
    const std::string Path = "/proc/" + std::to_string(Pid) + "/stat";
    // Cleared so that a failure that sets no errno, such as an empty or unparsable entry, shows as
    // 0 below.
    errno = 0;
    if (ReadStat(AT_FDCWD, Path.c_str(), Stat))
        return true;
    // Gone, or going while its entry was read.
    if (errno == 0 || errno == ENOENT)
        errno = ESRCH;
    return false;
}

}  // namespace posix

}  // namespace cps
