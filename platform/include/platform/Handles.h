/// @file
/// OS handles: closing, anonymous pipes, duplication, blocking pipe I/O, events
/// and the wait for any of several handles.
#pragma once

#include <platform/Types.h>

namespace cps {

///@{
/// The pipe errors are reported the Windows way on both backends: the Windows
/// codes there, the layer's own codes on Linux (Errors.h).
extern const Cardinal kErrorBrokenPipe;  ///< read: the writing side is closed (end of data)
extern const Cardinal kErrorNoData;      ///< write: the reading side is closed
extern const Cardinal kErrorOperationAborted;  ///< read: ended by StopRead
///@}
///@{
/// WaitForAny's results beside an index, and its wait without time-out.
constexpr Cardinal kWaitFailed = 0xFFFFFFFF;
constexpr Cardinal kWaitTimeout = 0x102;
constexpr Cardinal kInfinite = 0xFFFFFFFF;
///@}

/// True at once when Handle is 0; otherwise closes it, sets it to 0 only when
/// closing succeeded, and returns whether it did.
bool CloseAndClear(THandle& Handle);

/// The platform layer's calls of the OS, one backend per system: what the
/// component asks of it, with Windows' conventions (false or 0 with the
/// last error set on failure) on both.
namespace os {
/// Closes a handle or descriptor; false with the last error set on failure.
bool CloseHandle(THandle Handle);
/// An anonymous pipe; Inheritable says whether both ends may reach a child.
/// False with the last error set on failure. The system's default buffer size.
/// On Linux every descriptor stays close-on-exec whatever Inheritable says: the
/// process starter places the child's standard handles itself (dup2).
bool CreatePipe(THandle& ReadEnd, THandle& WriteEnd, bool Inheritable);
/// An anonymous pipe between this process and a child it is about to start:
/// only the child's end (the read end when ChildReads) is inheritable, the
/// other stays private. False with the last error set on failure. On Linux
/// this is CreatePipe: both ends are close-on-exec, and the process starter
/// places the child's end itself.
bool CreateChildPipe(THandle& ReadEnd, THandle& WriteEnd, bool ChildReads);
/// Asks the system for room for Size bytes in the pipe of ReadEnd, so that a
/// writer faster than its reader runs ahead instead of waiting for each read.
/// Best effort: a pipe that cannot grow (beyond the system's limits, or where
/// a pipe keeps the buffer it was made with, as on Windows) works on as before.
void EnlargePipeBuffer(THandle ReadEnd, Cardinal Size);
/// Duplicates Source within this process with the same access. CloseSource
/// closes Source as part of the call (also when it fails).
bool DuplicateHandle(THandle Source, THandle& Target, bool Inheritable, bool CloseSource);
/// Blocking read of up to Size bytes. At end of data (writer closed) it fails
/// with kErrorBrokenPipe. Never raises; false with the last error set.
bool ReadFile(THandle Handle, void* Buffer, Cardinal Size, Cardinal& BytesRead);
/// ReadFile that another thread can end at once through StopEvent (a
/// manual-reset event): once StopRead(StopEvent) has been called, a read
/// waiting for data returns, and later ones do not wait; both fail with
/// kErrorOperationAborted. Data already waiting may still be returned first.
bool ReadFileUnlessStopped(THandle Handle, THandle StopEvent, void* Buffer, Cardinal Size, Cardinal& BytesRead);
/// Sets StopEvent and ends the ReadFileUnlessStopped waiting on it, if any;
/// false with the last error set when the event cannot be set.
bool StopRead(THandle StopEvent);
/// Blocking write. A pipe without reader fails with kErrorNoData (no signal
/// ever ends the program). Never raises; false with the last error set.
bool WriteFile(THandle Handle, const void* Buffer, Cardinal Size, Cardinal& BytesWritten);
/// Readies the write end of a pipe of ours for WriteFileWithoutWaiting; its
/// WriteFile still waits for room. False where the system has no such write
/// for pipes (Windows' anonymous pipes) or it cannot be had; nothing changed.
bool AllowWritesWithoutWaiting(THandle WriteEnd);
/// Writes what the pipe takes at once, never waiting for its reader: 0 bytes
/// when it is full. Only on an end readied by AllowWritesWithoutWaiting. A
/// pipe without reader fails with kErrorNoData. False with the last error set.
bool WriteFileWithoutWaiting(THandle Handle, const void* Buffer, Cardinal Size, Cardinal& BytesWritten);

///@{
/// A manual-reset event, non-signalled and unnamed; 0 with the last error set
/// on failure.
THandle CreateManualResetEvent();
///@}
///@{
/// Signals, or clears, an event; false with the last error set on failure.
bool SetEvent(THandle Event);
bool ResetEvent(THandle Event);
///@}
/// Waits until one of Count handles (events, process handles) is signalled and
/// returns the lowest signalled index; kWaitTimeout after Milliseconds
/// (kInfinite: no time-out); kWaitFailed with the last error set on failure.
Cardinal WaitForAny(const THandle* Handles, Cardinal Count, Cardinal Milliseconds = kInfinite);
}  // namespace os

}  // namespace cps
