// InterruptProcess: a Ctrl+C event in the console of a child on pipes.
//
// Windows' own command interpreter takes the event itself and stops the
// rest of its command line while the program in front ends.
#include <platform/Terminal.h>

#include <windows.h>

namespace cps {

namespace os {

bool InterruptProcess(THandle, Cardinal ProcessId)
{
    // A console can only be given a Ctrl+C from inside: this program joins
    // the child's console for the moment of the call, ignoring the event
    // itself. One with a console of its own would lose it, so it cannot.
    if (GetConsoleWindow() != nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!AttachConsole(ProcessId))
        return false;
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool Sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    const DWORD Error = ::GetLastError();
    FreeConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (!Sent)
        SetLastError(Error);
    return Sent;
}

}  // namespace os

}  // namespace cps
