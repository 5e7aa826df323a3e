#include "ProgramArguments.h"

#include <string>
#include <string_view>

#include <platform/StartingConsole.h>
#include <process/Version.h>

namespace cps {

namespace {

constexpr std::string_view kHelp =
    "Usage: consolewindow [--help | --version]\n"
    "A window in front of the system's command interpreter: its output in the\n"
    "text area, the line typed into the edit sent on Enter.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

int HandleProgramArguments(int Argc, const char* const* Argv)
{
    if (Argc < 2)
        return -1;
    const std::string_view Argument = Argv[1];
    if (Argc == 2 && (Argument == "--help" || Argument == "-h"))
        return os::WriteToStartingConsole(kHelp) ? 0 : 1;
    if (Argc == 2 && Argument == "--version") {
        const std::string Version = "consolewindow " CONSOLEPROCESS_VERSION "\n"
                                    CPS_COPYRIGHT "\n"
                                    "MIT License\n";
        return os::WriteToStartingConsole(Version) ? 0 : 1;
    }
    // One argument at most: the first one too many, or the one not known.
    const bool Known = Argument == "--help" || Argument == "-h" || Argument == "--version";
    const std::string_view Unknown = Known ? std::string_view(Argv[2]) : Argument;
    const std::string Message =
        "consolewindow: unknown argument '" + std::string(Unknown) + "'\nTry 'consolewindow --help'.\n";
    os::WriteToStartingConsole(Message, os::csError);
    return 2;
}

}  // namespace cps
