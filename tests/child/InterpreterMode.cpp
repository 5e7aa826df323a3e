// A small command interpreter with a fixed, checkable behaviour, for tests of
// what a window in front of an interpreter shows and sends:
//   banner "Test interpreter" and "(c) test" on stdout, one line on stderr,
//   then the prompt "test>" (no line break); for each line read it echoes the
//   line as typed (which continues the prompt's line; on a terminal, which
//   echoes it already, it does not), then "bytes:" and the
//   hex of every byte read for it (line end included), and prompts again.
//   Commands:
//     err TEXT    TEXT as a line on stderr
//     exit N      ends with exit code N
//     cwd         "cwd " and its working directory
//     startup     "show " and how its window was to be shown (a number,
//                 "default" when not set, "none" on Linux)
//     lines N     the lines "line 1" to "line N"
//     quiet       echoes no more lines (as an interpreter on pipes that
//                 leaves showing them to its window)
// At end of input it ends with 0.
#include <string>

#include "ChildOutput.h"
#include "ChildSystem.h"
#include "Modes.h"

namespace child {
namespace {

void Prompt()
{
    Emit(stdout, "test>", 5);
}

std::string Hex(const std::string& Bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Result;
    for (unsigned char C : Bytes) {
        Result += ' ';
        Result += Digits[C >> 4];
        Result += Digits[C & 15];
    }
    return Result;
}

void ErrorLine(const std::string& Text)
{
    const std::string Line = Text + "\n";
    Emit(stderr, Line.data(), Line.size());
}

}  // namespace

int InterpreterMode(const TArguments&)
{
    EmitLine("Test interpreter");
    EmitLine("(c) test");
    ErrorLine("warning: this is standard error");
    Prompt();
    bool Echo = !StandardInputIsTerminal();
    std::string Pending;
    char Buffer[4096];
    while (const std::size_t Size = ReadStandardInput(Buffer, sizeof Buffer)) {
        Pending.append(Buffer, Size);
        for (std::size_t End; (End = Pending.find('\n')) != std::string::npos;) {
            const std::string Raw = Pending.substr(0, End + 1);
            Pending.erase(0, End + 1);
            std::string Command = Raw.substr(0, Raw.size() - 1);
            if (!Command.empty() && Command.back() == '\r')
                Command.pop_back();
            if (Echo)
                EmitLine(Command);
            EmitLine("bytes:" + Hex(Raw));
            if (Command.rfind("err ", 0) == 0)
                ErrorLine(Command.substr(4));
            if (Command == "cwd")
                EmitLine("cwd " + CurrentDirectory());
            if (Command.rfind("lines ", 0) == 0)
                for (long I = 1, N = NumberArgument({Command.substr(6)}, 0, 0); I <= N; ++I)
                    EmitLine("line " + std::to_string(I));
            if (Command == "quiet")
                Echo = false;
            if (Command == "startup")
                EmitLine("show " + StartupShowWindow().value_or("none"));
            if (Command.rfind("exit ", 0) == 0)
                return static_cast<int>(NumberArgument({Command.substr(5)}, 0, 0));
            Prompt();
        }
    }
    return 0;
}

}  // namespace child
