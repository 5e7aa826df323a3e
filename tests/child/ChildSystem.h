// What the test child needs of the OS, one implementation per backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace child {

// Binary standard streams, large buffers (each Emit is one write).
void PrepareStandardStreams();
// The program's arguments as UTF-8, argv[0] included.
std::vector<std::string> Arguments(int argc, char** argv);
std::string CurrentDirectory();
// How the parent asked this program's first window to be shown (Windows: the
// start-up record's show command, as a number, when it sets one); none
// where programs start without such a request (Linux).
std::optional<std::string> StartupShowWindow();
std::optional<std::string> EnvironmentValue(const std::string& Name);
// Handles or descriptors beyond the standard three that the program received
// from its parent, as text (decimal values, ascending).
std::vector<std::string> InheritedHandles();
// Whether standard input is a terminal (which echoes what is typed itself).
bool StandardInputIsTerminal();
// Standard input in the C runtime's text mode, as a console program reads
// it (Windows: CR LF becomes LF, and a Ctrl+Z ends the input; Linux: as is).
void TextStandardInput();
// Blocking read of up to Size bytes from standard input; 0 at end of input.
std::size_t ReadStandardInput(char* Buffer, std::size_t Size);
void PauseMilliseconds(unsigned long Milliseconds);
[[noreturn]] void Crash();
[[noreturn]] void WaitUntilKilled();

unsigned long CurrentProcessId();
unsigned long ParentProcessId();

// A pipe for collecting the output of this program's own children.
struct TPipe {
    std::intptr_t ReadEnd;   // stays in this process
    std::intptr_t WriteEnd;  // given to children as their standard output
};
bool CreateOutputPipe(TPipe& Pipe);
void ClosePipeEnd(std::intptr_t End);
// Reads one line (without its LF) from a pipe end; false at end of data.
bool ReadLine(std::intptr_t End, std::string& Line);
// The standard output of this program, for passing on to a child.
std::intptr_t StandardOutput();
// The null device opened for writing, for a child whose output goes nowhere;
// -1 when it cannot be opened.
std::intptr_t NullOutput();
// Starts a copy of this program with Arguments (after argv[0]); its standard
// output is Output, its input and error the null device; nothing else of
// this process is inherited. With WaitForEnd it returns once the copy has
// ended (and is collected).
bool StartCopy(const std::vector<std::string>& Arguments, std::intptr_t Output, bool WaitForEnd = false);

// Gives up the rights of the administrator for good: user and group 65534
// (Linux, run as root); false where that cannot be done.
bool BecomeUnprivileged();

// The terminal or console this program runs on, opened by its name
// (/dev/tty; CONIN$ and CONOUT$) whatever the standard handles are; false
// when it has none.
bool OpenConsole();
// A read of what is typed on it (a line in a terminal's or console's line
// mode); 0 at the end of input.
std::size_t ReadFromConsole(char* Buffer, std::size_t Size);
void WriteToConsole(const std::string& Text);

// The "windows" mode; returns the exit code.
int RunWindows();

}  // namespace child
