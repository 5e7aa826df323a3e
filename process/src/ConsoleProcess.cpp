#include <process/ConsoleProcess.h>

#include <utility>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/ProcessControl.h>
#include <platform/Text.h>

#include <process/ProcessTermination.h>
#include <process/Reader.h>

#include "ConsoleThread.h"
#include "Run.h"
#include "StdPipes.h"
#include "WaitForProcessThread.h"

namespace cps {

namespace {

const char16_t* const SProcessRunning = u"Cannot perform this operation when process is running";
const char16_t* const SProcessNotRunning = u"Process is not running";

Cardinal PriorityClass(TProcessPriority Priority)
{
    switch (Priority) {
    case ppIdle: return os::kIdlePriorityClass;
    case ppNormal: return os::kNormalPriorityClass;
    case ppHigh: return os::kHighPriorityClass;
    case ppRealTime: return os::kRealtimePriorityClass;
    case ppBelowNormal: return os::kBelowNormalPriorityClass;
    case ppAboveNormal: return os::kAboveNormalPriorityClass;
    }
    return os::kNormalPriorityClass;
}

// The creation flag of each TCPSFlag, in the order of the enumeration.
constexpr Cardinal CreationFlagValues[] = {
    os::kCreateDefaultErrorMode, os::kCreateNewConsole,   os::kCreateNewProcessGroup, os::kCreateSeparateWowVdm,
    os::kCreateSharedWowVdm,     os::kCreateSuspended,    os::kCreateUnicodeEnvironment, os::kDetachedProcess,
};

// A blank text is passed to the OS as no text at all.
const char16_t* TextOrNull(const String& S) { return S.empty() ? nullptr : S.c_str(); }

}  // namespace

TConsoleProcess::TConsoleProcess(TComponent* AOwner)
    : TComponent(AOwner),
      FEnvironment(std::make_unique<TStringList>()),
      FStartupInfo(std::make_unique<TCPSStartupInfo>()),
      FRun(std::make_unique<TRun>(static_cast<TReaderOwner&>(*this)))
{
    FErrorReader = std::make_unique<TReader>(static_cast<TReaderOwner&>(*this));
    FInputReader = std::make_unique<TReader>(static_cast<TReaderOwner&>(*this));
}

TConsoleProcess::~TConsoleProcess()
{
    try {
        StopWatching();
    } catch (...) {
        // A handle that cannot be closed must not abort the destruction.
    }
    FErrorReader.reset();
    FInputReader.reset();
    FEnvironment.reset();
    FStartupInfo.reset();
    if (FHandle != 0)
        DeallocateHWnd(FHandle);
    CloseAndClear(FProcessInfo.hProcess);
    CloseAndClear(FProcessInfo.hThread);
}

void TConsoleProcess::SetCommandLine(const String& Value)
{
    // A fresh copy, never shared with the caller's text.
    FCommandLine.assign(Value.data(), Value.size());
}

void TConsoleProcess::SetEnvironment(const TStrings& Value) { FEnvironment->Assign(Value); }

void TConsoleProcess::SetStartupInfo(const TCPSStartupInfo& Value) { FStartupInfo->Assign(Value); }

void TConsoleProcess::SetWaitForTerminate(bool Value)
{
    ResetToReady();
    FWaitForTerminate = Value;
}

void TConsoleProcess::SetOnRead(TCPSReadEvent Value) { FInputReader->OnRead = std::move(Value); }
void TConsoleProcess::SetOnRawRead(TCPSRawReadEvent Value) { FInputReader->OnRawRead = std::move(Value); }
void TConsoleProcess::SetOnClear(TNotifyEvent Value) { FInputReader->OnClear = std::move(Value); }
void TConsoleProcess::SetOnTitle(TCPSTitleEvent Value) { FInputReader->OnTitle = std::move(Value); }
void TConsoleProcess::SetOnBell(TNotifyEvent Value) { FInputReader->OnBell = std::move(Value); }
void TConsoleProcess::SetOnScreenStart(TNotifyEvent Value) { FInputReader->OnScreenStart = std::move(Value); }
void TConsoleProcess::SetOnScreenEnd(TNotifyEvent Value) { FInputReader->OnScreenEnd = std::move(Value); }
void TConsoleProcess::SetOnScreenChange(TCPSScreenChangeEvent Value) { FInputReader->OnScreenChange = std::move(Value); }
const TScreenView* TConsoleProcess::Screen() const { return FInputReader->Screen(); }
TTerminalInputModes TConsoleProcess::InputModes() const { return FInputReader->InputModes(); }
const String& TConsoleProcess::Title() const { return FInputReader->Title(); }
void TConsoleProcess::SetOnErrorRead(TCPSReadEvent Value) { FErrorReader->OnRead = std::move(Value); }
void TConsoleProcess::SetOnErrorRawRead(TCPSRawReadEvent Value) { FErrorReader->OnRawRead = std::move(Value); }
void TConsoleProcess::SetOnReadUtf8(TCPSReadUtf8Event Value) { FInputReader->OnReadUtf8 = std::move(Value); }
void TConsoleProcess::SetOnRawReadUtf8(TCPSRawReadUtf8Event Value) { FInputReader->OnRawReadUtf8 = std::move(Value); }
void TConsoleProcess::SetOnErrorReadUtf8(TCPSReadUtf8Event Value) { FErrorReader->OnReadUtf8 = std::move(Value); }
void TConsoleProcess::SetOnErrorRawReadUtf8(TCPSRawReadUtf8Event Value)
{
    FErrorReader->OnRawReadUtf8 = std::move(Value);
}

TStrings& TConsoleProcess::ConsoleOutput() { return FInputReader->ConsoleOutput(); }
TBaseReader& TConsoleProcess::InputReader() { return *FInputReader; }
TBaseReader& TConsoleProcess::ErrorReader() { return *FErrorReader; }

void TConsoleProcess::EnsureNotWatching() const
{
    if (FState == psWaiting && FRun->Workers() > 0)
        throw EComponentError(SProcessRunning);
}

void TConsoleProcess::EnsureIdle() const
{
    if (FState != psReady)
        throw EComponentError(SProcessRunning);
}

void TConsoleProcess::EnsureStarted() const
{
    if (FState == psReady)
        throw EComponentError(SProcessNotRunning);
}

void TConsoleProcess::ReleaseProcessHandles()
{
    if (!CloseAndClear(FProcessInfo.hProcess))
        RaiseLastOSError(u"CloseHandle(process)");
    if (!CloseAndClear(FProcessInfo.hThread))
        RaiseLastOSError(u"CloseHandle(thread)");
}

void TConsoleProcess::ResetToReady()
{
    EnsureNotWatching();
    FState = psReady;
    FTerminal.reset();
    ReleaseProcessHandles();
    // No child is tracked any more: nothing is done through the hold.
    if (!FChild.Close())
        RaiseLastOSError(u"CloseHandle(child)");
    if (!FTree.Close())
        RaiseLastOSError(u"CloseHandle(tree)");
    FRun->Abandon();
}

void TConsoleProcess::MarkRunning()
{
    EnsureIdle();
    FState = psRunning;
    ReleaseProcessHandles();
}

void TConsoleProcess::MarkWaiting()
{
    EnsureIdle();
    FState = psWaiting;
}

THandle TConsoleProcess::NotifyHandle()
{
    if (FHandle == 0)
        FHandle = AllocateHWnd([this](TMessage& Msg) { NotifyWndProc(Msg); });
    return FHandle;
}

Cardinal TConsoleProcess::ProcessCreationFlags() const
{
    Cardinal Flags = PriorityClass(FPriority);
    for (unsigned Bit = 0; Bit < sizeof(CreationFlagValues) / sizeof(CreationFlagValues[0]); ++Bit)
        if (FCreationFlags.Contains(static_cast<TCPSFlag>(Bit)))
            Flags |= CreationFlagValues[Bit];
    return Flags;
}

void TConsoleProcess::Run()
{
    ResetToReady();
    FProcessInfo = os::PROCESS_INFORMATION{};
    FExitCode = 0;
    FExitCodeKnown = false;
    const Cardinal Flags = ProcessCreationFlags();
    const String AppName = Trim(FApplicationName);
    const String Directory = Trim(FCurrentDirectory);
    // Raises for an empty entry before anything has been created.
    const String EnvironmentBlock = FEnvironment->Count() > 0 ? StringsToMultiSz(*FEnvironment) : String();

    // Whatever is left in them is closed when Run ends, whatever the outcome:
    // the child's ends (the child holds its own copies) and, after a failure,
    // the local ends the workers did not take over.
    TRWEHandles Local;
    TRWEHandles Child;
    const bool OnTerminal = FConsoleOptions.Contains(coTerminal);
    const bool Redirect = OnTerminal || FConsoleOptions.Contains(coRedirect);
    const bool SeparateError = !OnTerminal && FConsoleOptions.Contains(coSeparateError);
    // The command line is passed as the component's own writable copy; an
    // empty one as an empty text, never as none.
    os::TStartRequest Request;
    Request.ApplicationName = TextOrNull(AppName);
    Request.CommandLine = FCommandLine.data();
    Request.CreationFlags = Flags;
    Request.Environment = EnvironmentBlock.empty() ? nullptr : EnvironmentBlock.c_str();
    Request.CurrentDirectory = TextOrNull(Directory);
    Request.Window = FStartupInfo->WindowStart();
    // Made before anything is started: where it cannot be, nothing is.
    std::shared_ptr<TPseudoTerminal> Terminal;
    if (OnTerminal) {
        Terminal = std::make_shared<TPseudoTerminal>(FTerminalColumns, FTerminalRows, FTerminalType);
        Local.SetRead(Terminal->ExtractOutput().Release());
        Local.SetWrite(Terminal->ExtractInput().Release());
        Request.Terminal = Terminal.get();
    } else if (Redirect) {
        CreateStdPipes(Local, Child, SeparateError);
        Request.RedirectStandardHandles = true;
        Request.StandardInput = Child.Read();
        Request.StandardOutput = Child.Write();
        Request.StandardError = Child.Error();
    }

    Request.HoldTree = true;
    if (!os::StartProcess(Request, FProcessInfo)) {
        const Cardinal Error = os::GetLastError();
        ReleaseProcessHandles();
        RaiseOSError(Error, u"CreateProcess");
    }
    FTree.Reset(std::exchange(FProcessInfo.hTree, 0));
    if (Terminal)
        Terminal->ChildStarted();

    FRun->Begin();
    if (!Redirect && !FWaitForTerminate) {
        // Its process handle is closed now: from here on the hold names it.
        FChild.Reset(os::HoldChild(FProcessInfo.hProcess));
        if (!FChild) {
            // A child that could not be told from a later process with its id
            // could not be ended safely: it is not left running.
            const Cardinal Error = os::GetLastError();
            os::TerminateProcess(FProcessInfo.hProcess, 0);
            ReleaseProcessHandles();
            RaiseOSError(Error, u"DuplicateHandle(child)");
        }
        os::WaitForInputIdle(FProcessInfo.hProcess, kInfinite);
        MarkRunning();
        return;
    }
    // Each worker joins the run as it starts.
    MarkWaiting();
    try {
        if (Redirect) {
            auto Thread = std::make_unique<TConsoleThread>(FProcessInfo.hProcess, TOwnedHandle(Local.ExtractWrite()),
                                                           Terminal, !OnTerminal, NotifyHandle());
            TConsoleThread& Input = *Thread;
            StartWatchThread(std::move(Thread));
            FInputThread = &Input;
            FInputReader->SetTerminalSize(FTerminalColumns, FTerminalRows);
            FInputReader->CreateThread(Local.ExtractRead(), OnTerminal);
            if (SeparateError)
                FErrorReader->CreateThread(Local.ExtractError());
        } else {
            StartWatchThread(std::make_unique<TWaitForProcessThread>(FProcessInfo.hProcess));
        }
        FTerminal = std::move(Terminal);
    } catch (...) {
        // A worker could not be created or started: stop the ones that run,
        // so that the component is consistent again and the next Run works.
        // The child itself keeps running, as after StopWaiting.
        StopWatching();
        throw;
    }
}

void TConsoleProcess::StartWatchThread(std::unique_ptr<TWaitForProcessThread> Thread)
{
    Thread->OnTerminate = [this](TObject* Sender) { WatchThreadDone(Sender); };
    // A thread that fails to start is still owned here and deleted.
    Thread->Start();
    FWaitThread = Thread.release();
    FWatchRun = FRun->Join();
}

void TConsoleProcess::NotifyWndProc(TMessage& Msg)
{
    try {
        switch (Msg.Msg) {
        case CPS_READ_AVAILABLE:
            DrainReader(TReader::Notified(Msg));
            break;
        case CPS_THREAD_FINISHED:
            WorkerFinished(Msg.LParam);
            break;
        case CPS_INPUT_WRITTEN:
            // From the current run's thread only: an abandoned one's input
            // is nobody's.
            if (FInputThread != nullptr && Msg.WParam == reinterpret_cast<std::uintptr_t>(FInputThread) &&
                OnInputWritten)
                OnInputWritten(this);
            break;
        default:
            DefaultWindowProc(FHandle, Msg);
            return;
        }
    } catch (...) {
        Application->HandleException(this);
    }
    Msg.Result = 0;
}

void TConsoleProcess::DrainReader(TReader& Reader) { Reader.DrainThreadBuffer(); }

namespace {

// A copy of what ended a watch thread's body, made while the thread waits for
// its end callback: the thread frees its own exception object afterwards, so
// the run must not keep a reference to that one.
std::exception_ptr CopyOfWatchError(const std::exception_ptr& Fatal)
{
    if (!Fatal)
        return nullptr;
    try {
        std::rethrow_exception(Fatal);
    } catch (const EOSError& E) {
        return std::make_exception_ptr(E);
    } catch (const Exception& E) {
        return std::make_exception_ptr(E);
    } catch (const std::exception& E) {
        return std::make_exception_ptr(Exception(Utf8ToString(E.what())));
    } catch (...) {
        return std::make_exception_ptr(Exception(u"The watch thread failed"));
    }
}

}  // namespace

void TConsoleProcess::WatchThreadDone(TObject* Sender)
{
    const auto* Thread = static_cast<TWaitForProcessThread*>(Sender);
    FExitCode = Thread->ExitCode();
    FExitCodeKnown = !Thread->FatalException();
    FRun->SetWatchError(CopyOfWatchError(Thread->FatalException()));
    // A terminal's session ends with its leader: the run takes the output
    // there is now and does not wait for programs left in the background,
    // which keep the terminal's side open.
    if (FTerminal && !Thread->FatalException() && FTerminal->OutputCompleteAtChildEnd())
        FInputReader->FinishRead();
    FWaitThread = nullptr;
    FInputThread = nullptr;
    FWatchRun.Finished();
}

TRunToken TConsoleProcess::JoinRun() { return FRun->Join(); }

bool TConsoleProcess::LeaderInFront() { return !FTerminal || FTerminal->LeaderInFront(); }

void TConsoleProcess::AnswerTerminal(std::string_view Bytes)
{
    // As a terminal answers: into the child's input, behind what was typed;
    // a full queue drops it, as a program asking again is better than a
    // blocked owner.
    Write(AnsiString(Bytes));
}

void TConsoleProcess::WorkerFinished(std::intptr_t Tag)
{
    if (FState != psWaiting || !FRun->WorkerEnded(Tag))
        return;
    const std::exception_ptr Error = FRun->TakeWatchError();
    ResetToReady();
    // An exit code that could not be had (the host program collected the
    // child's status itself, for one) is not passed off as the child's: the
    // error goes to the application's exception handler first.
    if (Error) {
        try {
            std::rethrow_exception(Error);
        } catch (...) {
            Application->HandleException(this);
        }
    }
    if (OnTerminate)
        OnTerminate(this, FExitCode);
}

void TConsoleProcess::StopWatching()
{
    if (FState != psWaiting)
        return;
    if (FWaitThread != nullptr) {
        // Cleared first, so that no callback reaches this component; the
        // thread waits on its own copy of the process handle, so closing ours
        // below cannot pull the handle from under its wait.
        FWaitThread->OnTerminate = nullptr;
        FWaitThread->TerminateThread();
        FWaitThread = nullptr;
        FInputThread = nullptr;
    }
    FInputReader->Terminate();
    FErrorReader->Terminate();
    FRun->Abandon();
    ResetToReady();
}

void TConsoleProcess::StopWaiting() { StopWatching(); }

bool TConsoleProcess::Write(const AnsiString& S)
{
    return FInputThread != nullptr && FInputThread->Write(S);
}

// A line of the longest a terminal keeps is queued whole, with its line end.
static_assert(TConsoleThread::kTerminalQueueSize == TConsoleProcess::kTerminalLineLimit + 1);

bool TConsoleProcess::WriteLn(const AnsiString& S)
{
    if (!FTerminal)
        return Write(S + "\r\n");
    return S.size() <= kTerminalLineLimit && Write(S + "\r");
}

bool TConsoleProcess::Interrupt()
{
    if (FState != psWaiting)
        return false;
    if (FTerminal) {
        const AnsiString Key = FTerminal->InterruptInput();
        return !Key.empty() && Write(Key);
    }
    return os::InterruptProcess(FProcessInfo.hProcess, FProcessInfo.dwProcessId);
}

bool TConsoleProcess::EndOfInput()
{
    if (FTerminal) {
        const AnsiString Key = FTerminal->EndOfInputInput();
        return !Key.empty() && Write(Key);
    }
    return FInputThread != nullptr && FInputThread->CloseWrite();
}

void TConsoleProcess::SetTerminalSize(Cardinal Columns, Cardinal Rows)
{
    if (FTerminal && !FTerminal->Resize(Columns, Rows))
        RaiseLastOSError(u"Resize terminal");
    FTerminalColumns = Columns;
    FTerminalRows = Rows;
    if (FTerminal)
        FInputReader->SetTerminalSize(Columns, Rows);
}

TTerminalEcho TConsoleProcess::Echo() const { return FTerminal ? FTerminal->Echo() : teUnknown; }

THandle TConsoleProcess::ChildHandle() const
{
    return FChild ? FChild.Get() : FProcessInfo.hProcess;
}

void TConsoleProcess::Terminate()
{
    EnsureStarted();
    KillProcess(ChildHandle());
}

bool TConsoleProcess::TerminateTree()
{
    EnsureStarted();
    return KillProcessTree(ChildHandle(), FTree.Get());
}

bool TConsoleProcess::CloseApplication(bool SendQuit)
{
    EnsureStarted();
    return os::AskChildToClose(ChildHandle(), SendQuit);
}

}  // namespace cps
