// The children started by StartProcess: which descriptors are their pidfds,
// the exit codes asked for by TerminateProcess, and their reaping.
//
// A child stays a zombie for as long as its handle is open, so that its exit
// code can be read (and its pid is not reused meanwhile), as a Windows process
// object lives while a handle to it is open. Closing the handle reaps it: at
// once when it has ended, otherwise a reaper thread does when it ends. Only
// these children are ever waited for (no waitid(P_ALL), no SIGCHLD handler),
// so other children of the host program are left alone.
#pragma once

#include <sys/types.h>

#include <optional>

#include <platform/Types.h>

namespace cps {

namespace posix {

// Records a child that StartProcess has just started, with its pidfd.
void RegisterChild(int ProcessFd, pid_t Pid);
// The pid of the process a pidfd refers to: from the table for the handles
// StartProcess returned, from /proc/self/fdinfo for any other pidfd.
std::optional<pid_t> ProcessFdPid(int ProcessFd);
// Whether Handle is a handle StartProcess returned (or a duplicate of one)
// that is still open.
bool IsChildHandle(int Handle);
// Remembers Code as the exit code of child Pid, reported when it dies of
// SIGKILL. The first request wins; ignored when Pid is not a live child.
// Returns whether this call recorded it.
bool RecordTerminateCode(pid_t Pid, Cardinal Code);
void ForgetTerminateCode(pid_t Pid);
std::optional<Cardinal> TerminateCode(pid_t Pid);

// Called by DuplicateHandle once Copy is a duplicate of Source: when Source is
// a child's handle, so is Copy, and the child stays until both are closed.
void DuplicatedProcessHandle(int Source, int Copy);
// Called before Handle is closed (CloseHandle, DuplicateHandle's CloseSource).
// When Handle is the last open handle of a child started by StartProcess, the
// child is reaped now if it has ended, otherwise handed to the reaper thread,
// which reaps it when it ends. Returns true when the reaper had to keep
// Handle itself (no descriptor was left for a copy): the caller must then not
// close it, and reports success.
bool ReleaseProcessHandle(int Handle);

// A pidfd of process Pid, close-on-exec and above the standard descriptors;
// -1 with errno set on failure.
int OpenProcessFd(pid_t Pid);

}  // namespace posix

}  // namespace cps
