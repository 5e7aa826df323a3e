#include <process/RunCommand.h>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Text.h>
#include <platform/Thread.h>

#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>

namespace cps {

namespace {

using TClock = TApplication::TClock;

// After the kill, how long the run may take to see the pipes break: with
// every process gone they break at once; a process that could not be killed
// may hold them open, and is not waited for longer than the second limit.
// Once it runs out the run is abandoned.
constexpr std::chrono::seconds kKillGrace{10};
constexpr std::chrono::seconds kSurvivorGrace{1};

// The lines as OnRead reports them: a new one, or the last one replaced.
void Show(std::vector<std::string>& Lines, std::string_view Text, bool StartsOnNewLine)
{
    if (StartsOnNewLine || Lines.empty())
        Lines.emplace_back(Text);
    else
        Lines.back().assign(Text);
}

// The reader's last entry is the line the output stopped on: empty after a
// final line break, and then no line of the output.
void DropEmptyLast(std::vector<std::string>& Lines)
{
    if (!Lines.empty() && Lines.back().empty())
        Lines.pop_back();
}

}  // namespace

TRunResult RunAndCapture(const std::string& CommandLine, const TRunOptions& Options)
{
    if (!IsMainThread())
        throw EComponentError(u"RunAndCapture must be called from the main thread");
    TRunResult Result;
    TConsoleProcess Process(nullptr);
    Process.SetCommandLine(Utf8ToString(CommandLine));
    Process.SetCurrentDirectory(Utf8ToString(Options.CurrentDirectory));
    TConsoleOptions Console{coOwnerData, coRedirect};
    if (Options.SeparateError)
        Console = Console + TConsoleOptions{coSeparateError};
    Process.SetConsoleOptions(Console);
    // A group of its own, so that the kill after the time limit reaches
    // what the child left running (Linux; on Windows its job does).
    Process.SetCreationFlags(Process.CreationFlags() + TCPSFlags{cfNewProcGroup});
    // UTF-8 events: the lines need no UTF-16 text on the way.
    Process.SetOnReadUtf8([&](TObject*, std::string_view S, bool StartsOnNewLine) {
        Show(Result.OutputLines, S, StartsOnNewLine);
    });
    Process.SetOnErrorReadUtf8([&](TObject*, std::string_view S, bool StartsOnNewLine) {
        Show(Result.ErrorLines, S, StartsOnNewLine);
    });
    bool Ended = false;
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) {
        Result.ExitCode = ExitCode;
        Ended = true;
    };

    const auto Start = TClock::now();
    Process.Run();
    auto Deadline = Options.TimeLimit.count() > 0 ? Start + Options.TimeLimit : TClock::time_point::max();
    while (!Ended) {
        // Checked before each message: a flood of output must not hold the
        // limit off.
        if (TClock::now() < Deadline) {
            Application->HandleMessage(Deadline);
            continue;
        }
        if (Result.TimedOut) {
            Process.StopWaiting();  // a survivor keeps the pipes open
            break;
        }
        Result.TimedOut = true;
        const bool AllGone = Process.TerminateTree();
        Deadline = TClock::now() + (AllGone ? kKillGrace : kSurvivorGrace);
    }
    // Also when the run was given up: the child's end was seen before.
    Result.ExitCodeKnown = Process.ExitCodeKnown();
    if (Result.ExitCodeKnown)
        Result.ExitCode = Process.ExitCode();
    DropEmptyLast(Result.OutputLines);
    DropEmptyLast(Result.ErrorLines);
    return Result;
}

TRunResult RunAndCapture(const std::vector<std::string>& Arguments, const TRunOptions& Options)
{
    return RunAndCapture(BuildCommandLine(Arguments), Options);
}

}  // namespace cps
