// Runs a program with the arguments given, each passed on unchanged however
// it is quoted or spaced, waits at most ten seconds for it, and prints its
// output lines, its error lines and its exit code.
//   capture sh -c 'echo one; echo two >&2; exit 3'
//   capture cmd /c "echo one& echo two>&2& exit 3"
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <process/CommandLine.h>
#include <process/RunCommand.h>

using namespace cps;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: capture PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    try {
        // BuildCommandLine quotes each argument so that the program's own
        // splitting gives it back as it is here.
        const std::vector<std::string> Arguments(argv + 1, argv + argc);
        TRunOptions Options;
        Options.TimeLimit = std::chrono::seconds(10);
        Options.SeparateError = true;
        // Pumps the component's events itself: no loop needed here.
        const TRunResult Result = RunAndCapture(BuildCommandLine(Arguments), Options);
        for (const std::string& Line : Result.OutputLines)
            std::printf("%s\n", Line.c_str());
        for (const std::string& Line : Result.ErrorLines)
            std::printf("error: %s\n", Line.c_str());
        if (Result.TimedOut)
            std::printf("timed out\n");
        std::printf("exit code %u\n", static_cast<unsigned>(Result.ExitCode));
        return 0;
    } catch (const std::exception& E) {
        // OS failures are std::system_errors: E.code() holds the OS code.
        std::fprintf(stderr, "capture: %s\n", E.what());
        return 1;
    }
}
