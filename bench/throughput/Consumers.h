// The ways the benchmark reads a child's output: plain read loops and the
// component. Each starts the child, reads everything and checks the totals.
#pragma once

#include <cstdint>
#include <vector>

#include <platform/Process.h>
#include <platform/Types.h>

namespace throughput {

// What the test child is asked to write, and what a reader must find in it.
struct TChildOutput {
    std::vector<cps::String> Arguments;
    std::int64_t Bytes = 0;      // everything written, LFs included
    std::int64_t Lines = 0;      // lines ended by an LF
    std::int64_t LastLine = 0;   // bytes after the last LF
};

// Where the two sides of every run are kept: this process (the reader, all
// its threads) on Consumer, the child it starts on Producer, so that no run
// finds them sharing a processor where another did not; empty: wherever the
// system puts them. False when the system refused.
bool SetPinning(std::vector<int> Consumer, std::vector<int> Producer);

// Starts CommandLine with its standard output (and with ErrorToo its standard
// error) on a new pipe, whose read end it returns in ReadEnd; false, with
// nothing left open, when the pipe or the process could not be made.
bool StartWithOutputPipe(cps::String CommandLine, bool ErrorToo, cps::THandle& ReadEnd,
                         cps::os::PROCESS_INFORMATION& Info);
// Seconds from the child's start to the end of its output read in pieces of
// ReadSize bytes; negative when bytes were missing.
double PlainReadLoop(const TChildOutput& Output, cps::Cardinal ReadSize);
// The same on a terminal of its own (TPseudoTerminal), read in pieces of 64
// KiB: what the terminal itself lets through. Output's figures are the
// child's (the terminal adds a CR to each LF).
double PlainTerminalLoop(const TChildOutput& Output);
// Seconds from Run to OnTerminate of a TConsoleProcess whose OnRead handler
// counts the lines; with KeepConsoleOutput the reader keeps ConsoleOutput too
// (coOwnerData cleared). Negative when lines or bytes were missing. PeakBytes,
// if given, receives the process's peak resident memory at the end of the
// run, before the checks (which copy the last line).
// Terminal: the child runs in terminal mode (coTerminal), Output's figures
// being what is shown (escape sequences dropped).
double Component(const TChildOutput& Output, bool KeepConsoleOutput, std::int64_t* PeakBytes = nullptr,
                 bool Terminal = false);
// The same with an OnReadUtf8 handler instead (coOwnerData set), which gets
// the line's bytes: no UTF-16 text is made.
double ComponentUtf8(const TChildOutput& Output, std::int64_t* PeakBytes = nullptr);
// CPU milliseconds per second of this process while the component watches a
// redirected child that neither writes nor ends, for Seconds.
double IdleCpuMsPerSecond(double Seconds);

}  // namespace throughput
