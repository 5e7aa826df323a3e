// A program on Linux always has its standard streams as it was started with
// them: the text goes there, whole (a write may take part of it).
#include <platform/StartingConsole.h>

#include <cerrno>
#include <unistd.h>

#include <platform/Errors.h>

namespace cps::os {

bool WriteToStartingConsole(std::string_view Text, TConsoleStream Stream)
{
    const int Descriptor = Stream == csOutput ? STDOUT_FILENO : STDERR_FILENO;
    while (!Text.empty()) {
        const ssize_t Written = write(Descriptor, Text.data(), Text.size());
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(static_cast<Cardinal>(errno));
            return false;
        }
        Text.remove_prefix(static_cast<std::size_t>(Written));
    }
    return true;
}

}  // namespace cps::os
