/// @file
/// Runs a command to its end and hands back its exit code and output lines:
/// one call, for a program that has no event loop of its own.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include <platform/Types.h>

namespace cps {

/// How RunAndCapture runs its command.
struct TRunOptions {
    /// After this much time the child and every process it started are
    /// killed and the result says TimedOut; zero: no limit. The child runs in
    /// a process group of its own (cfNewProcGroup), so that the kill reaches
    /// what it left running after its own end; so it does not get the Ctrl+C
    /// of this program's terminal or console either.
    std::chrono::milliseconds TimeLimit{0};
    /// Standard error on a pipe of its own, its lines in ErrorLines; otherwise
    /// it shares the output pipe and its lines are among OutputLines.
    bool SeparateError = false;
    /// Working directory of the child (UTF-8); empty: this program's.
    std::string CurrentDirectory;
};

/// What RunAndCapture gives back: exit code, time-out and output lines.
struct TRunResult {
    /// The child's exit code; after a kill, the code the killed child was
    /// reported with.
    Cardinal ExitCode = 0;
    /// Whether ExitCode is the child's: false when its code could not be had
    /// (on Linux, a host program that collects every child's status itself
    /// took it; the error went to Application->HandleException), ExitCode 0
    /// then.
    bool ExitCodeKnown = false;
    /// The time limit passed and the child's process tree was killed.
    bool TimedOut = false;
    ///@{
    /// The lines of the output as the child's terminal would show them (CR,
    /// backspace and tab applied), in UTF-8 (the UTF-8 line events' texts). A line the output ended without
    /// a line break is the last one; an output that ended with a line break
    /// has no empty line after it.
    std::vector<std::string> OutputLines;
    std::vector<std::string> ErrorLines;
    ///@}
};

/// Starts CommandLine (UTF-8; BuildCommandLine makes one from a list) with
/// its standard streams on pipes, handles the application's messages (so the
/// component's events, and those of anything else of this program that uses
/// the queue) until it has ended and its output is read, and returns. Call
/// it from the main thread. The child's standard input is a pipe that stays
/// empty. Raises what TConsoleProcess::Run raises (a std::system_error when
/// the program cannot be started), and EComponentError from another thread.
TRunResult RunAndCapture(const std::string& CommandLine, const TRunOptions& Options = {});
///@{
/// The same for a list of arguments, the program first (BuildCommandLine).
TRunResult RunAndCapture(const std::vector<std::string>& Arguments, const TRunOptions& Options = {});
inline TRunResult RunAndCapture(std::initializer_list<std::string> Arguments, const TRunOptions& Options = {})
{
    return RunAndCapture(std::vector<std::string>(Arguments), Options);
}
///@}

}  // namespace cps
