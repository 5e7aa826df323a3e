// Keeps a command interpreter running and talks to it: each command goes to
// its standard input with WriteLn, and its answer is read back from its
// output before the next command is sent.
//   talk_to_child          the interpreter named by COMSPEC, else SHELL, else sh
//   talk_to_child "bash"   any other one
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include <platform/Application.h>
#include <platform/Environment.h>
#include <platform/Text.h>
#include <process/ConsoleProcess.h>

using namespace cps;
using namespace std::chrono_literals;

static bool EndsWith(const String& S, const String& End)
{
    return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
}

int main(int argc, char** argv)
{
    String Interpreter = argc > 1 ? Utf8ToString(argv[1]) : os::GetEnvironmentVar(u"COMSPEC");
    if (Interpreter.empty())
        Interpreter = os::GetEnvironmentVar(u"SHELL");
    if (Interpreter.empty())
        Interpreter = u"sh";

    try {
        TConsoleProcess Process(nullptr);
        Process.SetCommandLine(Interpreter);
        // Pipes for the standard streams; the lines come only as events.
        Process.SetConsoleOptions({coRedirect, coOwnerData});

        // The screen as OnRead draws it: a line that does not start a new one
        // replaces the last (a prompt, then the answer typed after it).
        std::vector<String> Screen;
        Process.SetOnRead([&](TObject*, const String& S, bool StartsOnNewLine) {
            if (StartsOnNewLine || Screen.empty())
                Screen.push_back(S);
            else
                Screen.back() = S;
        });
        Process.Run();

        for (const char* Word : {"hello", "from", "WriteLn"}) {
            const AnsiString Command = AnsiString("echo ") + Word;
            std::printf("> %s\n", Command.c_str());
            if (!Process.WriteLn(Command)) {
                std::fprintf(stderr, "talk_to_child: the interpreter takes no more input\n");
                return 1;
            }
            // Events arrive while the application's queue is pumped; wait
            // for the line that ends with the word, for ten seconds at most.
            const String Word16 = Utf8ToString(Word);
            const auto Deadline = TApplication::TClock::now() + 10s;
            const String* Answer = nullptr;
            while (!Answer && Application->HandleMessage(Deadline)) {
                for (const String& Line : Screen)
                    if (EndsWith(Line, Word16))
                        Answer = &Line;
            }
            if (!Answer) {
                std::fprintf(stderr, "talk_to_child: no answer to \"%s\"\n", Command.c_str());
                return 1;
            }
            std::printf("< %s\n", StringToUtf8(*Answer).c_str());
            Screen.clear();
        }
        // Destroying the component closes the interpreter's input; it reads
        // end of input and ends by itself.
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "talk_to_child: %s\n", E.what());
        return 1;
    }
}
