#include "support/ProcessResources.h"

#include <dirent.h>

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

std::size_t OwnHandleCount() { return CountEntries("/proc/self/fd", true); }

}  // namespace testsupport
