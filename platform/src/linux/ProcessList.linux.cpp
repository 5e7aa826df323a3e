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

// "pid (comm) state ppid ...": comm may hold blanks and parentheses, so the
// fields are read after the last ')'.
bool ReadStat(int ProcFd, const char* Name, TProcStat& Stat)
{
    const std::string Path = std::string(Name) + "/stat";
    const int Fd = openat(ProcFd, Path.c_str(), O_RDONLY | O_CLOEXEC);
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
    long Parent;
    if (std::sscanf(Close + 1, " %c %ld", &State, &Parent) != 2)
        return false;
    Stat.Pid = static_cast<pid_t>(std::strtol(Name, nullptr, 10));
    Stat.ParentPid = static_cast<pid_t>(Parent);
    Stat.State = State;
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
        if (IsNumber(Entry->d_name) && ReadStat(ProcFd, Entry->d_name, Stat))
            List.push_back(Stat);
        errno = 0;
    }
    const int Error = errno;
    closedir(Proc);
    errno = Error;
    return Error == 0;
}

}  // namespace posix

}  // namespace cps
