// The program's command line: --help and --version print and end the
// program before any window opens.
#pragma once

namespace cps {

// Handles the arguments the program was started with. Returns the exit code
// when they ask for no window (after printing what they asked for, or, for
// an argument the program does not know, a message on standard error), or -1
// when the window is to open.
int HandleProgramArguments(int Argc, const char* const* Argv);

}  // namespace cps
