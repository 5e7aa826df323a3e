// Starting a child: the steps it takes between clone and exec.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

namespace cps {

namespace posix {

struct TSpawnRequest {
    enum class TGroup { Inherited, NewGroup, NewSession };

    // The paths to try in order (none is searched for): the first that the
    // system executes is the program. One that is missing, or that is no
    // executable file, is passed over; any other failure ends the start.
    const char* const* Programs;
    std::size_t ProgramCount;
    char* const* Argv;
    char* const* Envp;
    const char* Directory = nullptr;  // null: this process's
    // Whether to place the standard descriptors; -1 puts /dev/null there.
    bool PlaceStandardDescriptors = false;
    int StandardDescriptors[3] = {-1, -1, -1};
    std::optional<int> Nice;  // a raise that is not permitted is dropped
    TGroup Group = TGroup::Inherited;
    // With TGroup::NewSession: a terminal that becomes the session's
    // controlling terminal; -1 for none.
    int ControllingTerminal = -1;
};

// Starts the first of Request.Programs that can be executed as a child with every signal at its default and none
// blocked, nothing open but the standard descriptors, and the directory, nice
// value and group asked for. Its pidfd comes with the child itself (no window
// in which its pid could be collected or reused before a pidfd is opened).
// Returns 0 with Pid and ProcessFd (close-on-exec, maybe 0..2) set, or the
// errno of the step that failed, the child gone already: for the programs,
// EACCES when one was found but none could be executed, ENOENT when none was.
int Spawn(const TSpawnRequest& Request, pid_t& Pid, int& ProcessFd);

}  // namespace posix

}  // namespace cps
