// The test child: one program whose first argument picks what it does, so
// that tests can start a child with known behaviour on every backend.
//
//   exit CODE                          exit with CODE
//   out STREAM COUNT [CHUNK [PAUSE]]   COUNT pattern bytes ('a' + i % 26) to
//                                      stdout, stderr or both, CHUNK (4096)
//                                      bytes per write, PAUSE ms between
//   lines COUNT LENGTH [STREAM [WRITE]] COUNT lines of LENGTH-1 pattern bytes
//                                      + LF, in writes of at least WRITE
//                                      (65536) bytes; 1: one write per line
//   colour COUNT                       COUNT lines of eight words, each in an
//                                      SGR colour and reset after it (71
//                                      characters shown; 168 bytes with the LF)
//   raw HEX [STREAM]                   the given bytes in one write
//   echo [PAUSE]                       stdin to stdout until end of input
//   report [ENVNAME]                   argc, argv, cwd, one variable, inherited
//                                      handles (see ReportMode.cpp)
//   crash                              dies of an access violation
//   wait-stdin [CODE]                  reads stdin until its end, exits CODE
//   read-lines                         "reading lines", then reads text lines
//                                      as a console program does: "line: TEXT"
//                                      for each, then "end of input after N
//                                      lines"
//   sleep [LINE]                       writes LINE (if given) to stdout, then
//                                      waits until killed
//   tree                               starts a small process tree (TreeMode.cpp)
//   churn                              starts short-lived chains of copies of
//                                      itself until killed (TreeMode.cpp)
//   leave CODE                         leaves a member running with its output,
//                                      exits CODE (TreeMode.cpp)
//   interpreter (or -i)                a small command interpreter with a
//                                      prompt (InterpreterMode.cpp); -i as a
//                                      program started as SHELL -i gets it
//   console [lengths]                  "console-ready" to its terminal or
//                                      console (opened by name), then
//                                      "got:LINE" ("got N bytes") for each
//                                      line typed there, "input-ended" at its
//                                      end; exit 3 without one
//   windows                            one visible and one hidden window
//                                      (Windows; elsewhere prints unsupported, 2)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChildOutput.h"
#include "ChildSystem.h"
#include "Modes.h"

int main(int argc, char** argv)
{
    child::PrepareStandardStreams();
    const std::vector<std::string> Argv = child::Arguments(argc, argv);
    if (Argv.size() < 2)
        child::Usage("no mode given");
    const std::string& Mode = Argv[1];
    const child::TArguments Args(Argv.begin() + 2, Argv.end());

    if (Mode == "exit")
        return child::ExitMode(Args);
    if (Mode == "out")
        return child::OutMode(Args);
    if (Mode == "lines")
        return child::LinesMode(Args);
    if (Mode == "colour")
        return child::ColourMode(Args);
    if (Mode == "raw")
        return child::RawMode(Args);
    if (Mode == "echo")
        return child::EchoMode(Args);
    if (Mode == "report")
        return child::ReportMode(Args, Argv);
    if (Mode == "crash")
        child::Crash();
    if (Mode == "wait-stdin")
        return child::WaitStdinMode(Args);
    if (Mode == "read-lines")
        return child::ReadLinesMode(Args);
    if (Mode == "sleep") {
        if (!Args.empty())
            child::EmitLine(Args[0]);
        child::WaitUntilKilled();
    }
    if (Mode == "tree")
        return child::TreeMode(Args);
    if (Mode == "tree-node")
        return child::TreeNodeMode(Args);
    if (Mode == "churn")
        return child::ChurnMode(Args);
    if (Mode == "leave")
        return child::LeaveMode(Args);
    if (Mode == "interpreter" || Mode == "-i")
        return child::InterpreterMode(Args);
    if (Mode == "console")
        return child::ConsoleMode(Args);
    if (Mode == "windows")
        return child::RunWindows();
    child::Usage("unknown mode " + Mode);
}
