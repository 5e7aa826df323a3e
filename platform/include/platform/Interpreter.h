/// @file
/// The system's command interpreter, as the console window starts it.
#pragma once

#include <platform/Types.h>

namespace cps {

namespace os {
/// The interpreter's command line. Windows: "COMSPEC" expanded (empty when
/// missing). Linux: SHELL (or /bin/sh when unset or empty) quoted as one
/// argument, with -i so that it prompts although its input is a pipe.
String InterpreterCommandLine();
/// The directory it starts in: "C:\" on Windows, "/" on Linux.
String InterpreterDirectory();
/// What ends a command line for it: CR LF on Windows; LF on Linux, where a
/// shell would take the CR for part of the command's last word.
AnsiString InterpreterLineEnd();

/// Whether the window runs the interpreter on a terminal of its own (Linux:
/// only there does a shell control its jobs, and programs prompt and flush
/// line by line) rather than on pipes (Windows: cmd.exe works on them).
bool InterpreterOnTerminal();
/// The command besides cls that clears the screen at this system's console
/// ("clear" on Linux; none, empty, on Windows).
String InterpreterClearCommand();

/// How a person ends the input of the program in front at this system's
/// console: Ctrl+D on an empty line (Linux), Ctrl+Z and then Enter (Windows).
enum TEndOfInputKey { ekCtrlD, ekCtrlZ };
/// The end-of-input key of this system's console.
TEndOfInputKey InterpreterEndOfInputKey();
}  // namespace os

}  // namespace cps
