// Plain children: CreateProcessW, CreatePipe, ReadFile, WriteFile and
// WaitForSingleObject, as a small C program would call them. The children are
// the test child's modes. Windows gives no count of context switches or
// system calls per process: those columns stay empty.
#include "Plain.h"
#include "PlainEcho.h"

#include <windows.h>

#include <string>
#include <thread>

#include "support/TestChild.h"

namespace interactive {

namespace {

constexpr char kLine[] = "abcdefghijklmnopqrstuvwxyz01234";

std::wstring WideCommandLine(TChildKind Kind)
{
    const cps::String Line = ChildCommandLine(Kind);
    return std::wstring(Line.begin(), Line.end());
}

// Starts the child with the given standard handles (0: this process's own);
// the caller closes the returned process handle.
HANDLE Spawn(TChildKind Kind, HANDLE Input, HANDLE Output)
{
    std::wstring CommandLine = WideCommandLine(Kind);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    const bool Redirect = Input || Output;
    if (Redirect) {
        Startup.dwFlags = STARTF_USESTDHANDLES;
        Startup.hStdInput = Input ? Input : GetStdHandle(STD_INPUT_HANDLE);
        Startup.hStdOutput = Output ? Output : GetStdHandle(STD_OUTPUT_HANDLE);
        Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION Info{};
    if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, Redirect, 0, nullptr, nullptr, &Startup, &Info))
        return nullptr;
    CloseHandle(Info.hThread);
    return Info.hProcess;
}

bool Reap(HANDLE Process)
{
    DWORD Code = 1;
    const bool Ok = WaitForSingleObject(Process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(Process, &Code);
    CloseHandle(Process);
    return Ok && Code == 0;
}

// A pipe whose end for the child is inheritable.
bool MakePipe(HANDLE& Read, HANDLE& Write, bool ChildReads)
{
    SECURITY_ATTRIBUTES Attributes{sizeof Attributes, nullptr, TRUE};
    if (!CreatePipe(&Read, &Write, &Attributes, 0))
        return false;
    SetHandleInformation(ChildReads ? Write : Read, HANDLE_FLAG_INHERIT, 0);
    return true;
}

class TWin32Echo : public TPlainEcho {
public:
    bool Start()
    {
        HANDLE InRead, OutWrite;
        if (!MakePipe(InRead, FWrite, true))
            return false;
        if (!MakePipe(FRead, OutWrite, false)) {
            CloseHandle(InRead);
            return false;
        }
        FProcess = Spawn(ckEcho, InRead, OutWrite);
        CloseHandle(InRead);
        CloseHandle(OutWrite);
        return FProcess != nullptr;
    }
    ~TWin32Echo() override
    {
        CloseInput();
        if (FProcess)
            Reap(FProcess);
        CloseHandle(FRead);
    }

protected:
    bool Send(const char* Line, std::size_t Size) override
    {
        DWORD Written = 0;
        return WriteFile(FWrite, Line, static_cast<DWORD>(Size), &Written, nullptr) && Written == Size;
    }
    bool Receive(char* Back, std::size_t Capacity, std::size_t& Got) override
    {
        DWORD N = 0;
        if (!ReadFile(FRead, Back + Got, static_cast<DWORD>(Capacity - Got), &N, nullptr) || N == 0)
            return false;
        Got += N;
        return true;
    }
    // The child sees the end of its input and ends.
    void CloseInput()
    {
        if (FWrite)
            CloseHandle(FWrite);
        FWrite = nullptr;
    }

    HANDLE FProcess = nullptr;
    HANDLE FWrite = nullptr;
    HANDLE FRead = nullptr;
};

class TThreadedEcho : public TWin32Echo {
public:
    bool Start()
    {
        FReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!FReady || !TWin32Echo::Start())
            return false;
        FReader = std::thread([this] { ReadLoop(); });
        return true;
    }
    ~TThreadedEcho() override
    {
        // The reader's read ends with the child, before the base closes the pipe.
        CloseInput();
        if (FReader.joinable())
            FReader.join();
        if (FReady)
            CloseHandle(FReady);
    }

protected:
    bool Receive(char* Back, std::size_t Capacity, std::size_t& Got) override
    {
        return WaitForSingleObject(FReady, INFINITE) == WAIT_OBJECT_0 && FHandOver.Take(Back, Capacity, Got);
    }

private:
    void ReadLoop()
    {
        char Buffer[4096];
        for (;;) {
            DWORD N = 0;
            const bool Read = ReadFile(FRead, Buffer, sizeof Buffer, &N, nullptr) && N > 0;
            FHandOver.Put(Buffer, Read ? N : 0);
            if (!SetEvent(FReady) || !Read)
                return;
        }
    }

    HANDLE FReady = nullptr;
    std::thread FReader;
    THandOver FHandOver;
};

}  // namespace

cps::String ChildCommandLine(TChildKind Kind)
{
    switch (Kind) {
    case ckTrue: return testsupport::ChildCommandLine({u"exit", u"0"});
    case ckOneLine:
        return testsupport::ChildCommandLine({u"raw", u"6162636465666768696a6b6c6d6e6f707172737475767778797a30313233340a"});
    case ckFlood: return testsupport::ChildCommandLine({u"lines", u"4000000000", u"32"});
    default: return testsupport::ChildCommandLine({u"echo"});
    }
}

const char* OneLineText() { return kLine; }

bool PlainStart(TChildKind Kind, bool Redirect)
{
    if (!Redirect) {
        const HANDLE Process = Spawn(Kind, nullptr, nullptr);
        return Process && Reap(Process);
    }
    HANDLE Read, Write;
    if (!MakePipe(Read, Write, false))
        return false;
    const HANDLE Process = Spawn(Kind, nullptr, Write);
    CloseHandle(Write);
    std::size_t Total = 0;
    char Buffer[1024];
    DWORD N = 0;
    while (Process && ReadFile(Read, Buffer, sizeof Buffer, &N, nullptr))
        Total += N;
    CloseHandle(Read);
    const std::size_t Expected = Kind == ckOneLine ? kLineBytes : 0;
    return Process && Reap(Process) && Total == Expected;
}

std::unique_ptr<TPlainEcho> StartPlainEcho() { return Started<TWin32Echo>(); }

std::unique_ptr<TPlainEcho> StartThreadedEcho() { return Started<TThreadedEcho>(); }

std::int64_t ContextSwitches() { return -1; }

double SystemCallsPerOperation(const char*, int) { return -1; }

void MarkCounting(bool) {}

}  // namespace interactive
