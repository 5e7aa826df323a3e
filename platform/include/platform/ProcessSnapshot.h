/// @file
/// The list of every process with its parent, taken at one moment, and
/// opening a listed process only while it is still the one listed.
#pragma once

#include <cstdint>
#include <vector>

#include <platform/Types.h>

namespace cps {

/// The OS's error for a process id that names no process, or no longer the
/// process meant (Linux ESRCH, Windows ERROR_INVALID_PARAMETER).
extern const Cardinal kErrorProcessGone;

namespace os {

/// A process of a snapshot and its parent.
struct TProcessEntry {
    Cardinal ProcessId;        ///< the process's id
    Cardinal ParentProcessId;  ///< the id of the process that started it
};

/// Fills List with every process of the system. A process that ends while the
/// snapshot is taken is just missing. False with the last error set when no
/// snapshot can be taken.
bool SnapshotProcesses(std::vector<TProcessEntry>& List);

/// When process ProcessId started, in the backend's own unit (Linux: clock
/// ticks since boot; Windows: its creation time), from a fresh look; false
/// with the last error kErrorProcessGone when there is no such process, or
/// another error when it cannot be looked at.
bool GetProcessStartTime(Cardinal ProcessId, std::uint64_t& StartTime);

/// A process as a listing found it. Ids are reused once a process is gone;
/// the parent and the start time tell the listed process from a later one
/// that got its id.
struct TListedProcess {
    Cardinal ProcessId;        ///< the process's id
    Cardinal ParentProcessId;  ///< the id of the process that started it
    std::uint64_t StartTime;  ///< 0: it could not be looked at
};

/// A handle of the process Listed names that allows TerminateProcess and
/// ChildRunning (and, on Windows, queries), not inheritable; opened only while that id still names
/// the listed process: after opening (which keeps the id from being reused) a
/// fresh look must find the same parent and start time. Otherwise 0 with the
/// last error set: kErrorProcessGone when it is another process now.
THandle OpenListedProcessForTerminate(const TListedProcess& Listed);

}  // namespace os

}  // namespace cps
