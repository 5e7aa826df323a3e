// Killing processes and process trees, and asking a process's windows to close.
#pragma once

#include <vector>

#include <platform/ProcessWindows.h>
#include <platform/Types.h>

namespace cps {

using TProcessArray = std::vector<Cardinal>;

// Kills ProcessId with exit code 0; raises the OS error when it cannot be
// opened; returns whether the kill succeeded.
bool KillProcess(Cardinal ProcessId);
// RootId and its descendants, level by level, each after its parent.
void CollectProcessTree(Cardinal RootId, TProcessArray& List);
// Kills the tree of ProcessId from the deepest descendant up to the root; stops
// at the first failure, so the failing process's ancestors stay alive.
bool KillProcessTree(Cardinal ProcessId);
// Posts WM_CLOSE to the visible and console windows of ProcessId, or WM_QUIT to
// the thread of each of its windows; true when it has a top-level window that
// got what was posted (Linux: the signal reached the process).
bool CloseProcessWindows(Cardinal ProcessId, bool SendQuit);

// What CloseProcessWindows hands to CloseWindowsProc for each window.
struct TEnumInfo {
    Cardinal ProcessId;
    bool SendQuit;
    bool Found;  // a window of ProcessId was found and reached
};
// Handles one top-level window for CloseProcessWindows; returns whether to go
// on with the next (always true: every window of the process is handled).
bool CloseWindowsProc(const os::TTopLevelWindow& Window, TEnumInfo& EnumInfo);
// Whether a window's instance is the console windows' module.
bool IsConsoleWindow(std::uintptr_t Instance);
// The console windows' module, looked up once; 0 when it cannot be loaded.
std::uintptr_t ConsoleWindowModule();

}  // namespace cps
