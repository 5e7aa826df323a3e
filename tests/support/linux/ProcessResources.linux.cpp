#include "support/ProcessResources.h"

#include <dirent.h>

#include <fstream>
#include <string>

namespace testsupport {

namespace {

// Entries of a /proc folder; the folder's own descriptor is not counted.
std::size_t CountEntries(const char* Folder, bool WithoutOwn)
{
    DIR* Dir = opendir(Folder);
    if (!Dir)
        return 0;
    std::size_t Count = 0;
    while (const dirent* Entry = readdir(Dir))
        Count += Entry->d_name[0] != '.';
    closedir(Dir);
    return WithoutOwn && Count > 0 ? Count - 1 : Count;
}

}  // namespace

std::size_t OwnThreadCount() { return CountEntries("/proc/self/task", false); }

std::string OwnThreadNames()
{
    std::string Names;
    DIR* Dir = opendir("/proc/self/task");
    if (!Dir)
        return Names;
    while (const dirent* Entry = readdir(Dir)) {
        if (Entry->d_name[0] == '.')
            continue;
        std::string Name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + Entry->d_name + "/comm"), Name);
        Names += (Names.empty() ? "" : ", ") + std::string(Entry->d_name) + " " + Name;
    }
    closedir(Dir);
    return Names;
}

std::size_t OwnHandleCount() { return CountEntries("/proc/self/fd", true); }

}  // namespace testsupport
