// A program of a project that embeds the library: it reaches the component's
// public headers and the version header through the target alone.
#include <cstdio>

#include <process/ConsoleProcess.h>
#include <process/Version.h>

int main()
{
    cps::TConsoleProcess Process(nullptr);
    if (Process.State() != cps::psReady)
        return 1;
    std::printf("ConsoleProcess %s\n", CONSOLEPROCESS_VERSION);
    return 0;
}
