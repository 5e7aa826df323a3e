// A program with an event loop of its own (a plain poll loop on Linux, a
// MsgWaitForMultipleObjectsEx loop on Windows) runs a command through the
// component and prints its lines as they come, beside a source of its own:
// the loop's time-out, which prints a dot every second while nothing else
// happens.
//   own_loop sh -c 'echo one; sleep 2; echo two'
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>
#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

using namespace cps;

// Sleeps until the component's messages are due or Milliseconds have passed;
// true for the messages.
static bool WaitForMessages(int Milliseconds)
{
#ifdef _WIN32
    // The events wait in this thread's message queue. A program with handles
    // of its own passes them here (WaitForMultipleObjects' list).
    // MWMO_INPUTAVAILABLE: also messages left in the queue by the last turn.
    const DWORD Result = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(Milliseconds), QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
    return Result == WAIT_OBJECT_0;
#else
    // The descriptor is readable exactly while messages wait; a program's
    // own descriptors go into the same poll.
    pollfd Fd{static_cast<int>(Application->WakeHandle()), POLLIN, 0};
    return poll(&Fd, 1, Milliseconds) > 0;
#endif
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: own_loop PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    try {
        TConsoleProcess Process(nullptr);
        Process.SetCommandLine(Utf8ToString(BuildCommandLine(std::vector<std::string>(argv + 1, argv + argc))));
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        // A line arrives whole, or in parts that each replace the part shown
        // before (StartsOnNewLine false); this program prints finished lines.
        String Pending;
        bool HavePending = false;
        Process.SetOnRead([&](TObject*, const String& S, bool StartsOnNewLine) {
            if (StartsOnNewLine && HavePending)
                std::printf("%s\n", StringToUtf8(Pending).c_str());
            Pending = S;
            HavePending = true;
        });
        bool Ended = false;
        Cardinal ExitCode = 0;
        Process.OnTerminate = [&](TObject*, Cardinal Code) {
            ExitCode = Code;
            Ended = true;
        };
        Process.Run();
        while (!Ended) {
            if (WaitForMessages(1000))
                Application->HandleDueMessages();  // what is due, never waits
            else
                std::fprintf(stderr, ".");
        }
        if (HavePending && !Pending.empty())
            std::printf("%s\n", StringToUtf8(Pending).c_str());
        std::printf("exit code %u\n", static_cast<unsigned>(ExitCode));
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "own_loop: %s\n", E.what());
        return 1;
    }
}
