// A window program has standard handles only when whoever started it
// redirected them (a pipe, a file): then the text goes there as bytes. A
// program started from a console window has none, so it joins that console
// for the call and writes the text there as UTF-16 (a console shows UTF-16
// whatever its code page). A program started otherwise has nowhere to write.
#include <platform/StartingConsole.h>

#include <windows.h>

#include <string>

#include <platform/Errors.h>
#include <platform/Text.h>

namespace cps::os {

namespace {

bool WriteBytes(HANDLE Handle, std::string_view Text)
{
    while (!Text.empty()) {
        DWORD Written = 0;
        if (!::WriteFile(Handle, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr))
            return false;
        Text.remove_prefix(Written);
    }
    return true;
}

bool WriteCharacters(HANDLE Console, std::string_view Text)
{
    const String Wide = Utf8ToString(std::string(Text));
    std::size_t Done = 0;
    while (Done < Wide.size()) {
        DWORD Written = 0;
        if (!WriteConsoleW(Console, Wide.data() + Done, static_cast<DWORD>(Wide.size() - Done), &Written,
                           nullptr))
            return false;
        Done += Written;
    }
    return true;
}

bool WriteToHandle(HANDLE Handle, std::string_view Text)
{
    DWORD Mode = 0;
    if (GetConsoleMode(Handle, &Mode))
        return WriteCharacters(Handle, Text);
    return WriteBytes(Handle, Text);
}

}  // namespace

bool WriteToStartingConsole(std::string_view Text, TConsoleStream Stream)
{
    const HANDLE Own = GetStdHandle(Stream == csOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (Own != nullptr && Own != INVALID_HANDLE_VALUE)
        return WriteToHandle(Own, Text);
    // A console of our own would be a new window; only the starter's counts.
    const bool Attached = GetConsoleWindow() == nullptr;
    if (Attached && !AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    const HANDLE Console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    bool Written = false;
    if (Console != INVALID_HANDLE_VALUE) {
        Written = WriteCharacters(Console, Text);
        const DWORD Error = ::GetLastError();
        ::CloseHandle(Console);
        ::SetLastError(Error);
    }
    if (Attached) {
        const DWORD Error = ::GetLastError();
        FreeConsole();
        ::SetLastError(Error);
    }
    return Written;
}

}  // namespace cps::os
