// The behaviours of the test child; each returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace child {

using TArguments = std::vector<std::string>;  // the mode's arguments, after the mode name

int ExitMode(const TArguments& Args);
int OutMode(const TArguments& Args);
int LinesMode(const TArguments& Args);
int ColourMode(const TArguments& Args);
int RawMode(const TArguments& Args);
int EchoMode(const TArguments& Args);
int WaitStdinMode(const TArguments& Args);
int ReadLinesMode(const TArguments& Args);
int ReportMode(const TArguments& Args, const std::vector<std::string>& Argv);
int TreeMode(const TArguments& Args);
int TreeNodeMode(const TArguments& Args);
int ChurnMode(const TArguments& Args);
int LeaveMode(const TArguments& Args);
int InterpreterMode(const TArguments& Args);
int ConsoleMode(const TArguments& Args);

// Argument parsing shared by the modes; a bad argument ends the child with
// exit code 2 and a message on stderr.
unsigned long long NumberArgument(const TArguments& Args, std::size_t Index, unsigned long long Default);
// stdout, stderr or both.
struct TStreams {
    bool Out;
    bool Err;
};
TStreams StreamArgument(const TArguments& Args, std::size_t Index);
[[noreturn]] void Usage(const std::string& Message);

}  // namespace child
