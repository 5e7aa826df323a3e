// Descriptor counting and a lowered descriptor limit, for the tests that run
// this process out of descriptors on purpose.
#pragma once

#include <dirent.h>
#include <sys/resource.h>

#include <cstddef>
#include <set>
#include <string>

using namespace cps;

namespace descriptors {

inline std::set<int> OpenDescriptors()
{
    std::set<int> Result;
    DIR* Dir = opendir("/proc/self/fd");
    if (!Dir)
        return Result;
    const int Own = dirfd(Dir);
    while (const dirent* Entry = readdir(Dir)) {
        if (Entry->d_name[0] == '.')
            continue;
        const int Fd = std::stoi(Entry->d_name);
        if (Fd != Own)
            Result.insert(Fd);
    }
    closedir(Dir);
    return Result;
}

inline std::size_t ThreadCount()
{
    std::size_t Count = 0;
    if (DIR* Dir = opendir("/proc/self/task")) {
        while (const dirent* Entry = readdir(Dir))
            Count += Entry->d_name[0] != '.';
        closedir(Dir);
    }
    return Count;
}

// Lowers the descriptor limit so that exactly Free more can be opened, and
// restores it when destroyed.
class TDescriptorLimit {
public:
    explicit TDescriptorLimit(int Free)
    {
        getrlimit(RLIMIT_NOFILE, &FSaved);
        const std::set<int> Open = OpenDescriptors();
        int Limit = 0;
        for (int Left = Free; Left > 0; ++Limit) {
            if (!Open.count(Limit))
                --Left;
        }
        rlimit Lowered = FSaved;
        Lowered.rlim_cur = static_cast<rlim_t>(Limit);
        Applied = setrlimit(RLIMIT_NOFILE, &Lowered) == 0;
    }
    ~TDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &FSaved); }
    bool Applied = false;

private:
    rlimit FSaved{};
};

}  // namespace descriptors
