/// @file
/// Starting processes, watching them and killing them: the calls the
/// component makes of the OS about its child.
#pragma once

#include <platform/Errors.h>
#include <platform/Types.h>

namespace cps {

class TPseudoTerminal;

namespace os {

///@{
/// Creation flags (Windows values). On Linux:
///   kCreateNewProcessGroup  the child gets its own process group
///   kCreateNewConsole,
///   kDetachedProcess        the child gets a new session (no controlling terminal)
///   kCreateUnicodeEnvironment  the environment block is always UTF-16 anyway
///   kCreateSuspended, kCreateDefaultErrorMode,
///   kCreateSeparateWowVdm, kCreateSharedWowVdm   no effect
constexpr Cardinal kCreateSuspended = 0x4;
constexpr Cardinal kDetachedProcess = 0x8;
constexpr Cardinal kCreateNewConsole = 0x10;
constexpr Cardinal kCreateNewProcessGroup = 0x200;
constexpr Cardinal kCreateUnicodeEnvironment = 0x400;
constexpr Cardinal kCreateSeparateWowVdm = 0x800;
constexpr Cardinal kCreateSharedWowVdm = 0x1000;
constexpr Cardinal kCreateDefaultErrorMode = 0x04000000;
///@}

///@{
/// Priority classes (Windows values), part of the creation flags. On Linux they
/// become the child's nice value (idle 19, below normal 5, normal 0, above
/// normal -5, high -10, realtime -15); a raise that is not permitted is
/// dropped silently. With several classes the lowest wins.
constexpr Cardinal kIdlePriorityClass = 0x40;
constexpr Cardinal kNormalPriorityClass = 0x20;
constexpr Cardinal kHighPriorityClass = 0x80;
constexpr Cardinal kRealtimePriorityClass = 0x100;
constexpr Cardinal kBelowNormalPriorityClass = 0x4000;
constexpr Cardinal kAboveNormalPriorityClass = 0x8000;
///@}

///@{
/// Which members of a TWindowStart are given, and the show states (Windows
/// values).
constexpr Cardinal kStartfUseShowWindow = 0x1;
constexpr Cardinal kStartfUseSize = 0x2;
constexpr Cardinal kStartfUsePosition = 0x4;
constexpr Cardinal kStartfForceOnFeedback = 0x40;
constexpr Cardinal kStartfForceOffFeedback = 0x80;
constexpr std::uint16_t kSwHide = 0;
constexpr std::uint16_t kSwShowNormal = 1;
constexpr std::uint16_t kSwShowMinimized = 2;
constexpr std::uint16_t kSwShowMaximized = 3;
///@}

/// GetExitCodeProcess's value while the process runs.
constexpr Cardinal kStillActive = 259;

/// How the child's main window is to appear. Only Windows children have a
/// window of their own; on Linux a console child's window is its terminal, and
/// these settings have no effect.
struct TWindowStart {
    const char16_t* Desktop = nullptr;  ///< null: the default desktop
    const char16_t* Title = nullptr;    ///< null: the program's own title
    ///@{
    /// kStartfUsePosition, kStartfUseSize and kStartfUseShowWindow say which
    /// members below are given; kStartfForceOnFeedback and
    /// kStartfForceOffFeedback force the start-up feedback cursor on or off.
    Cardinal Flags = 0;
    Cardinal Left = 0;
    Cardinal Top = 0;
    Cardinal Width = 0;
    Cardinal Height = 0;
    std::uint16_t ShowWindow = 0;  ///< a kSw* value
    ///@}
};

/// Window as the window members of a record laid out as the Windows start-up
/// record (the system's STARTUPINFOW, or the component's copy of it); the other
/// members are left as they are.
template <typename TRecord>
void SetWindowMembers(TRecord& Record, const TWindowStart& Window)
{
    // The record's texts are non-const as in the system's declaration; the
    // process start only reads them.
    using TText = decltype(Record.lpDesktop);
    Record.lpDesktop = reinterpret_cast<TText>(const_cast<char16_t*>(Window.Desktop));
    Record.lpTitle = reinterpret_cast<TText>(const_cast<char16_t*>(Window.Title));
    Record.dwFlags = Window.Flags;
    Record.dwX = Window.Left;
    Record.dwY = Window.Top;
    Record.dwXSize = Window.Width;
    Record.dwYSize = Window.Height;
    Record.wShowWindow = Window.ShowWindow;
}

/// What StartProcess starts, and how.
struct TStartRequest {
    /// Null: the program is the first word of CommandLine, searched in PATH on
    /// Linux.
    const char16_t* ApplicationName = nullptr;
    /// May be changed by the call; null is taken as an empty command line.
    char16_t* CommandLine = nullptr;
    /// The kCreate... flags and a priority class.
    Cardinal CreationFlags = 0;
    /// Null: the parent's; otherwise a UTF-16 block of NUL-terminated
    /// "NAME=value" entries ending with one more NUL (always UTF-16: on Windows
    /// kCreateUnicodeEnvironment is implied).
    const char16_t* Environment = nullptr;
    /// Null: the parent's.
    const char16_t* CurrentDirectory = nullptr;
    /// How the child's first window starts (Windows).
    TWindowStart Window;
    ///@{
    /// With RedirectStandardHandles the three handles below become the child's
    /// standard input, output and error, and they are all it gets of this
    /// program's handles (0: none; on Linux /dev/null). Without it the child
    /// gets no handle of this program's.
    bool RedirectStandardHandles = false;
    THandle StandardInput = 0;
    THandle StandardOutput = 0;
    THandle StandardError = 0;
    ///@}
    /// A terminal (Terminal.h) for the child to run on, instead of the
    /// standard handles above, which are then not used: on Linux the child
    /// leads a session of its own with the pty as its controlling terminal,
    /// standard input, output and error, and gets the terminal's TERM unless
    /// Environment names one (an inherited environment's TERM describes this
    /// program's terminal, not the child's); on Windows it is attached to the
    /// pseudo console and gets no handle of this program's.
    const TPseudoTerminal* Terminal = nullptr;
    /// Hold the child's process tree together, so that a kill reaches what
    /// left it (PROCESS_INFORMATION::hTree): on Windows the child starts in a
    /// job object of its own, which every process it starts joins unless it
    /// breaks away on purpose (CREATE_BREAKAWAY_FROM_JOB; the job allows it);
    /// on Linux the process group or session the child leads, where it leads
    /// one (kCreateNewProcessGroup, kCreateNewConsole, kDetachedProcess, a
    /// terminal), holds it, and what leaves it on purpose (setpgid, setsid)
    /// leaves the hold. A child in this program's own group has none.
    bool HoldTree = false;
};

/// The started process. hThread is 0 on Linux (threads have no handle there).
struct PROCESS_INFORMATION {
    THandle hProcess;     ///< the process handle (Linux: a pidfd)
    THandle hThread;      ///< its first thread's handle (0 on Linux)
    Cardinal dwProcessId; ///< the process id
    Cardinal dwThreadId;  ///< its first thread's id (Linux: the process id)
    /// With TStartRequest::HoldTree, a hold on the child's process tree for
    /// TerminateHeldTree (ProcessControl.h), closed with CloseHandle (on
    /// Windows the job object, on Linux a pidfd of the child); 0 without one
    /// (not asked for, a Linux child without a group of its own, or a Windows
    /// program whose own job takes no other).
    THandle hTree;
};

/// Starts a program, like CreateProcessW. A program that cannot be started
/// fails here, with the OS error, not as a child that exits at once. False
/// with the last error set on failure.
///
/// On Linux the command line is split into argv like a shell quotes (blanks
/// separate; 'single quotes'; "double quotes" with \" \\ \$ \` escapes;
/// a backslash outside quotes; no expansion of any kind); a relative program
/// path is taken relative to this process's directory, as on Windows;
/// hProcess is a pidfd, hThread 0, dwThreadId the pid.
bool StartProcess(const TStartRequest& Request, PROCESS_INFORMATION& ProcessInformation);

/// Waits until a GUI process waits for input, with WaitForInputIdle's result
/// on Windows (which callers may ignore); 0 at once on Linux.
Cardinal WaitForInputIdle(THandle Process, Cardinal Milliseconds);
/// kStillActive while running; the exit code after; 128 + the signal number on
/// Linux for a process ended by a signal, except that a process ended by
/// TerminateProcess reports the exit code given there.
bool GetExitCodeProcess(THandle Process, Cardinal& ExitCode);
/// Kills the process of Process (a process handle, a hold of ProcessControl.h
/// or a handle OpenListedProcessForTerminate opened) with ExitCode.
bool TerminateProcess(THandle Process, Cardinal ExitCode);
// Process handles are closed with CloseHandle/CloseAndClear. On Linux an
// ended child stays a zombie while its handle is open (its exit code stays
// readable and its pid is not reused, as a Windows process object lives while
// a handle is open); closing the handle reaps it, or, while it still runs,
// hands it to a reaper thread of the platform layer. No child of this program
// is ever left a zombie, no SIGCHLD handler is installed, and children the
// host program starts itself are left alone.
//
// The host program's part of that contract on Linux: it leaves the children
// it did not start to this layer. A child's exit status can be collected only
// once, by its parent process, and the system discards it for a program that
// ignores SIGCHLD. So:
// - a program that ignores SIGCHLD (SIG_IGN, or SA_NOCLDWAIT) cannot start
//   children here: StartProcess fails with kErrorChildSignalIgnored;
// - a program that waits for any child (waitpid(-1, ...), wait(), a SIGCHLD
//   handler that reaps whatever ended) takes the exit status of this layer's
//   children too: GetExitCodeProcess then fails with
//   kErrorChildCollectedElsewhere instead of reporting a made-up code. (The
//   handle itself comes with the child, so the start always gets it.)
// Waiting for its own children by pid (waitpid(Pid, ...)) is fine.

}  // namespace os

///@{
/// The two errors of the host program's part of the contract above (Linux only).
constexpr Cardinal kErrorChildSignalIgnored = kOwnErrorBase + 0x10001;
constexpr Cardinal kErrorChildCollectedElsewhere = kOwnErrorBase + 0x10002;
///@}

}  // namespace cps
