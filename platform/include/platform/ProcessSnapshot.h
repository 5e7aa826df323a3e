// The list of every process with its parent, taken at one moment.
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps {

namespace os {

struct TProcessEntry {
    Cardinal ProcessId;
    Cardinal ParentProcessId;
};

// Fills List with every process of the system. A process that ends while the
// snapshot is taken is just missing. False with the last error set when no
// snapshot can be taken.
bool SnapshotProcesses(std::vector<TProcessEntry>& List);

}  // namespace os

}  // namespace cps
