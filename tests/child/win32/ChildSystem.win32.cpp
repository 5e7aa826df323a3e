#include "ChildSystem.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

namespace child {
namespace {

std::string Utf8(const wchar_t* Text, int Size = -1)
{
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text, Size, nullptr, 0, nullptr, nullptr);
    if (Length <= 0)
        return std::string();
    std::string Result(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, Size, Result.data(), Length, nullptr, nullptr);
    if (Size < 0)
        Result.pop_back();  // the terminating NUL
    return Result;
}

std::wstring Wide(const std::string& Text)
{
    const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Length);
    return Result;
}

// The C runtime's quoting: the argument comes back unchanged from its parser.
std::wstring Quoted(const std::wstring& Argument)
{
    if (!Argument.empty() && Argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return Argument;
    std::wstring Result = L"\"";
    std::size_t Backslashes = 0;
    for (const wchar_t C : Argument) {
        if (C == L'\\') {
            ++Backslashes;
            continue;
        }
        Result.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Backslashes = 0;
        Result += C;
    }
    Result.append(Backslashes * 2, L'\\');
    return Result + L"\"";
}

HANDLE HandleOf(std::intptr_t Value)
{
    return reinterpret_cast<HANDLE>(Value);
}

}  // namespace

void PrepareStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    static char OutBuffer[1 << 20];
    static char ErrBuffer[1 << 20];
    std::setvbuf(stdout, OutBuffer, _IOFBF, sizeof OutBuffer);
    std::setvbuf(stderr, ErrBuffer, _IOFBF, sizeof ErrBuffer);
}

std::vector<std::string> Arguments(int, char**)
{
    // The wide command line, so that text outside the ANSI code page survives.
    int Count = 0;
    wchar_t** Words = CommandLineToArgvW(GetCommandLineW(), &Count);
    std::vector<std::string> Result;
    for (int I = 0; Words && I < Count; ++I)
        Result.push_back(Utf8(Words[I]));
    LocalFree(Words);
    return Result;
}

std::optional<std::string> StartupShowWindow()
{
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    GetStartupInfoW(&Startup);
    if (!(Startup.dwFlags & STARTF_USESHOWWINDOW))
        return "default";
    return std::to_string(Startup.wShowWindow);
}

std::string CurrentDirectory()
{
    wchar_t Directory[MAX_PATH * 4];
    const DWORD Length = GetCurrentDirectoryW(MAX_PATH * 4, Directory);
    if (Length == 0 || Length >= MAX_PATH * 4)
        return "?";
    return Utf8(Directory, static_cast<int>(Length));
}

std::optional<std::string> EnvironmentValue(const std::string& Name)
{
    const std::wstring WideName = Wide(Name);
    std::wstring Value(256, L'\0');
    for (;;) {
        SetLastError(0);
        const DWORD Length = GetEnvironmentVariableW(WideName.c_str(), Value.data(), static_cast<DWORD>(Value.size()));
        if (Length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string();
        }
        if (Length < Value.size())
            return Utf8(Value.data(), static_cast<int>(Length));
        Value.resize(Length);
    }
}

std::vector<std::string> InheritedHandles()
{
    // A process cannot tell inherited handles from its own, so this lists the
    // open pipe handles other than the standard ones: a fresh child has no
    // pipes of its own, and an inherited handle keeps the value it has in the
    // parent. Values below 4096 only (each probe is a system call): a parent
    // with fewer than a thousand handles open uses no higher ones.
    const HANDLE Standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                               GetStdHandle(STD_ERROR_HANDLE)};
    std::vector<std::string> Result;
    for (std::uintptr_t Value = 4; Value < 0x1000; Value += 4) {
        const HANDLE Handle = reinterpret_cast<HANDLE>(Value);
        if (Handle == Standard[0] || Handle == Standard[1] || Handle == Standard[2])
            continue;
        DWORD Flags;
        if (!GetHandleInformation(Handle, &Flags))
            continue;
        if (GetFileType(Handle) == FILE_TYPE_PIPE)
            Result.push_back(std::to_string(Value));
    }
    return Result;
}

bool StandardInputIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

void TextStandardInput()
{
    _setmode(_fileno(stdin), _O_TEXT);
}

std::size_t ReadStandardInput(char* Buffer, std::size_t Size)
{
    DWORD Count = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), Buffer, static_cast<DWORD>(Size), &Count, nullptr))
        return 0;  // ERROR_BROKEN_PIPE: the end of input
    return Count;
}

void PauseMilliseconds(unsigned long Milliseconds)
{
    Sleep(Milliseconds);
}

static LONG WINAPI EndWithTheExceptionCode(EXCEPTION_POINTERS*)
{
    return EXCEPTION_EXECUTE_HANDLER;
}

void Crash()
{
    // No error box and no debugger: the process just ends with the exception
    // code as its exit code. The filter is what keeps Wine, which ignores the
    // error mode here, from starting its debugger.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndWithTheExceptionCode);
    volatile std::uintptr_t Address = 16;
    *reinterpret_cast<volatile char*>(Address) = 1;
    std::abort();
}

void WaitUntilKilled()
{
    for (;;)
        Sleep(INFINITE);
}

unsigned long CurrentProcessId()
{
    return GetCurrentProcessId();
}

unsigned long ParentProcessId()
{
    const DWORD Self = GetCurrentProcessId();
    DWORD Parent = 0;
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W Entry;
    Entry.dwSize = sizeof Entry;
    for (BOOL More = Process32FirstW(Snapshot, &Entry); More; More = Process32NextW(Snapshot, &Entry)) {
        if (Entry.th32ProcessID == Self) {
            Parent = Entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(Snapshot);
    return Parent;
}

bool CreateOutputPipe(TPipe& Pipe)
{
    HANDLE Read, Write;
    if (!CreatePipe(&Read, &Write, nullptr, 0))
        return false;
    Pipe.ReadEnd = reinterpret_cast<std::intptr_t>(Read);
    Pipe.WriteEnd = reinterpret_cast<std::intptr_t>(Write);
    return true;
}

void ClosePipeEnd(std::intptr_t End)
{
    CloseHandle(HandleOf(End));
}

bool ReadLine(std::intptr_t End, std::string& Line)
{
    Line.clear();
    for (;;) {
        char C;
        DWORD Count = 0;
        if (!ReadFile(HandleOf(End), &C, 1, &Count, nullptr) || Count == 0)
            return false;
        if (C == '\n')
            return true;
        Line += C;
    }
}

std::intptr_t StandardOutput()
{
    return reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::intptr_t NullOutput()
{
    static const HANDLE Null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
    return Null == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(Null);
}

bool StartCopy(const std::vector<std::string>& Arguments, std::intptr_t Output, bool WaitForEnd)
{
    wchar_t Path[MAX_PATH * 4];
    const DWORD PathLength = GetModuleFileNameW(nullptr, Path, MAX_PATH * 4);
    if (PathLength == 0 || PathLength >= MAX_PATH * 4)
        return false;
    std::wstring CommandLine = Quoted(Path);
    for (const std::string& Argument : Arguments)
        CommandLine += L" " + Quoted(Wide(Argument));

    // Inheritable copies of exactly the three handles, passed as the only
    // ones the child inherits.
    SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
    HANDLE Null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &Inheritable, OPEN_EXISTING, 0, nullptr);
    HANDLE Out = nullptr;
    if (Null == INVALID_HANDLE_VALUE)
        return false;
    if (!DuplicateHandle(GetCurrentProcess(), HandleOf(Output), GetCurrentProcess(), &Out, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        CloseHandle(Null);
        return false;
    }
    HANDLE List[] = {Null, Out};
    SIZE_T Size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &Size);
    std::vector<char> AttributeStorage(Size);
    auto* Attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(AttributeStorage.data());
    bool Started = false;
    if (InitializeProcThreadAttributeList(Attributes, 1, 0, &Size)) {
        if (UpdateProcThreadAttribute(Attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, List, sizeof List, nullptr,
                                      nullptr)) {
            STARTUPINFOEXW Info{};
            Info.StartupInfo.cb = sizeof Info;
            Info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
            Info.StartupInfo.hStdInput = Null;
            Info.StartupInfo.hStdOutput = Out;
            Info.StartupInfo.hStdError = Null;
            Info.lpAttributeList = Attributes;
            PROCESS_INFORMATION Process{};
            Started = CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE,
                                     EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &Info.StartupInfo, &Process);
            if (Started) {
                CloseHandle(Process.hThread);
                if (WaitForEnd)
                    WaitForSingleObject(Process.hProcess, INFINITE);
                CloseHandle(Process.hProcess);
            }
        }
        DeleteProcThreadAttributeList(Attributes);
    }
    CloseHandle(Out);
    CloseHandle(Null);
    return Started;
}

bool BecomeUnprivileged()
{
    return false;
}

namespace {
HANDLE ConsoleInput = INVALID_HANDLE_VALUE;
HANDLE ConsoleOutput = INVALID_HANDLE_VALUE;
}  // namespace

bool OpenConsole()
{
    ConsoleInput = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ConsoleOutput = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    return ConsoleInput != INVALID_HANDLE_VALUE && ConsoleOutput != INVALID_HANDLE_VALUE;
}

std::size_t ReadFromConsole(char* Buffer, std::size_t Size)
{
    DWORD Read = 0;
    if (!ReadFile(ConsoleInput, Buffer, static_cast<DWORD>(Size), &Read, nullptr))
        return 0;
    return Read;
}

void WriteToConsole(const std::string& Text)
{
    DWORD Written = 0;
    WriteFile(ConsoleOutput, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr);
}

}  // namespace child
