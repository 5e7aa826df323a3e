// Runs one command, waits for it to end, then prints each line of its output
// and its exit code.
//   run_command "sh -c 'echo one; echo two; exit 3'"
//   run_command "cmd /c echo one& echo two& exit 3"
#include <cstdio>
#include <exception>

#include <platform/Application.h>
#include <platform/Text.h>
#include <process/ConsoleProcess.h>

using namespace cps;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: run_command \"COMMAND LINE\"\n");
        return 2;
    }
    try {
        TConsoleProcess Process(nullptr);
        Process.SetCommandLine(Utf8ToString(argv[1]));
        // Standard output and error on one pipe; without coOwnerData the
        // component keeps every line in ConsoleOutput().
        Process.SetConsoleOptions({coRedirect});

        bool Finished = false;
        Cardinal ExitCode = 0;
        Process.OnTerminate = [&](TObject*, Cardinal Code) {
            ExitCode = Code;
            Finished = true;
        };
        Process.Run();
        // The component's events come through the application's message
        // queue, so this thread pumps it until the command has ended.
        while (!Finished)
            Application->HandleMessage();

        // The last entry is the line the output stopped on: empty when the
        // output ended with a line break.
        const TStrings& Lines = Process.ConsoleOutput();
        Integer Count = Lines.Count();
        if (Count > 0 && Lines[Count - 1].empty())
            --Count;
        for (Integer I = 0; I < Count; ++I)
            std::printf("%s\n", StringToUtf8(Lines[I]).c_str());
        std::printf("exit code %u\n", static_cast<unsigned>(ExitCode));
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "run_command: %s\n", E.what());
        return 1;
    }
}
