// The system's pseudo console, loaded at run time: it exists from Windows 10
// 1809 on. Output comes through a pipe the pseudo console writes (VT
// sequences and text), input goes through a pipe it reads (keys as bytes).
#include "win32/Terminal.win32.h"

#include <platform/Errors.h>
#include <platform/Handles.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace {

using TCreatePseudoConsole = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using TResizePseudoConsole = HRESULT(WINAPI*)(void*, COORD);
using TClosePseudoConsole = void(WINAPI*)(void*);

struct TPseudoConsoleCalls {
    TCreatePseudoConsole Create = nullptr;
    TResizePseudoConsole Resize = nullptr;
    TClosePseudoConsole Close = nullptr;
};

const TPseudoConsoleCalls& Calls()
{
    static const TPseudoConsoleCalls Loaded = [] {
        TPseudoConsoleCalls Result;
        if (const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll")) {
            Result.Create = reinterpret_cast<TCreatePseudoConsole>(
                reinterpret_cast<void*>(GetProcAddress(Kernel, "CreatePseudoConsole")));
            Result.Resize = reinterpret_cast<TResizePseudoConsole>(
                reinterpret_cast<void*>(GetProcAddress(Kernel, "ResizePseudoConsole")));
            Result.Close = reinterpret_cast<TClosePseudoConsole>(
                reinterpret_cast<void*>(GetProcAddress(Kernel, "ClosePseudoConsole")));
        }
        return Result;
    }();
    return Loaded;
}

COORD SizeOf(Cardinal Columns, Cardinal Rows)
{
    const auto Clamp = [](Cardinal Value) { return static_cast<SHORT>(Value == 0 ? 1 : Value > 0x7FFF ? 0x7FFF : Value); };
    return COORD{Clamp(Columns), Clamp(Rows)};
}

// An anonymous pipe's two ends, owned; raises EOSError naming What.
void CreateOwnedPipe(TOwnedHandle& Read, TOwnedHandle& Write, const char16_t* What)
{
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;
    if (!os::CreatePipe(ReadEnd, WriteEnd, false))
        RaiseLastOSError(What);
    Read.Reset(ReadEnd);
    Write.Reset(WriteEnd);
}

// An HRESULT of a failed Win32 call carries the Win32 code.
Cardinal ErrorOf(HRESULT Result)
{
    return HRESULT_FACILITY(Result) == FACILITY_WIN32 ? static_cast<Cardinal>(HRESULT_CODE(Result))
                                                      : static_cast<Cardinal>(Result);
}

}  // namespace

TPseudoTerminal::TPseudoTerminal(Cardinal Columns, Cardinal Rows, const String& TerminalType)
    : FImpl(std::make_unique<TImpl>()), FTerminalType(TerminalType)
{
    const TPseudoConsoleCalls& Call = Calls();
    if (!Call.Create || !Call.Resize || !Call.Close)
        RaiseOSError(ERROR_PROC_NOT_FOUND,
                     u"CreatePseudoConsole, ResizePseudoConsole or ClosePseudoConsole is missing from kernel32.dll "
                     u"(pseudo consoles need Windows 10 1809 or later)");
    // The pipes made before a failure are closed by their owners; the
    // pseudo console is the last thing made.
    CreateOwnedPipe(FImpl->InputRead, FInput, u"CreatePipe(pseudo console input)");
    CreateOwnedPipe(FOutput, FImpl->OutputWrite, u"CreatePipe(pseudo console output)");
    const HRESULT Result = Call.Create(SizeOf(Columns, Rows), win32::ToHandle(FImpl->InputRead.Get()),
                                       win32::ToHandle(FImpl->OutputWrite.Get()), 0, &FImpl->Console);
    if (FAILED(Result)) {
        FImpl->Console = nullptr;
        RaiseOSError(ErrorOf(Result), u"CreatePseudoConsole");
    }
}

TPseudoTerminal::~TPseudoTerminal() { Close(); }

void TPseudoTerminal::ChildStarted()
{
    // The pseudo console holds its own copies.
    FImpl->InputRead.Reset();
    FImpl->OutputWrite.Reset();
}

void TPseudoTerminal::ChildEnded() { Close(); }

bool TPseudoTerminal::OutputCompleteAtChildEnd() const { return false; }

bool TPseudoTerminal::Resize(Cardinal Columns, Cardinal Rows)
{
    std::lock_guard Lock(FImpl->Lock);
    if (!FImpl->Console)
        return true;
    const HRESULT Result = Calls().Resize(FImpl->Console, SizeOf(Columns, Rows));
    if (FAILED(Result)) {
        SetLastError(ErrorOf(Result));
        return false;
    }
    return true;
}

TTerminalEcho TPseudoTerminal::Echo() const { return teUnknown; }

AnsiString TPseudoTerminal::InterruptInput() const { return "\x03"; }

AnsiString TPseudoTerminal::EndOfInputInput() const { return "\x1a\r"; }

// The pseudo console does not say which program is in front.
bool TPseudoTerminal::LeaderInFront() const { return true; }

void TPseudoTerminal::Close()
{
    void* Console = nullptr;
    {
        std::lock_guard Lock(FImpl->Lock);
        Console = FImpl->Console;
        FImpl->Console = nullptr;
    }
    // Outside the lock: it waits until the pseudo console's last output has
    // been read, which needs the reader, not this object.
    if (Console)
        Calls().Close(Console);
    FImpl->InputRead.Reset();
    FImpl->OutputWrite.Reset();
    FInput.Reset();
    FOutput.Reset();
}

}  // namespace cps
