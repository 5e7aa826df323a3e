/// @file
/// TConsoleProcess: starts one child process at a time, optionally with its
/// standard handles on pipes or on a terminal of its own (terminal mode,
/// coTerminal), reads its output on background threads, feeds its input,
/// watches it until it ends and reports its exit code, and can interrupt it,
/// end its input, kill it, its process tree, or ask its windows to close.
///
/// Everything public belongs to the main thread: events are raised there, from
/// the component's notification window, while the application's queue is
/// pumped.
///
/// A program that forks (Linux) may make and run components in the forked
/// child as in any program; a component that was running at the fork is the
/// parent's: the child neither uses nor destroys its copy of it (its threads
/// are not in the child, and its pipes and events are the parent's too).
#pragma once

#include <exception>
#include <memory>

#include <platform/Object.h>
#include <platform/OwnedHandle.h>
#include <platform/Process.h>
#include <platform/Strings.h>
#include <platform/Terminal.h>
#include <platform/Thread.h>

#include <process/ConsoleTypes.h>
#include <process/Screen.h>
#include <process/StartupInfo.h>
#include <process/TerminalKeys.h>

namespace cps {

class TBaseReader;
class TConsoleThread;
class TReader;
class TRun;
class TWaitForProcessThread;

/// The console process component: runs one child at a time, on pipes or a
/// terminal of its own, and reports its output lines and its end as events
/// of the main thread.
class TConsoleProcess : public TComponent, private TReaderOwner {
public:
    /// A component owned (and freed) by AOwner, or by nobody (nullptr).
    explicit TConsoleProcess(TComponent* AOwner);
    ~TConsoleProcess() override;

    // Settings. Blank texts (only blanks and control characters) in
    // ApplicationName and CurrentDirectory mean none.
    ///@{
    /// The program to start; none: the command line's first word names it.
    const String& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const String& Value) { FApplicationName = Value; }
    ///@}
    ///@{
    /// The command line; kept as the component's own writable copy, as the
    /// OS may change it.
    const String& CommandLine() const { return FCommandLine; }
    void SetCommandLine(const String& Value);
    ///@}
    ///@{
    /// How the child is created (TCPSFlag).
    TCPSFlags CreationFlags() const { return FCreationFlags; }
    void SetCreationFlags(TCPSFlags Value) { FCreationFlags = Value; }
    ///@}
    ///@{
    /// The child's working directory; none: this program's.
    const String& CurrentDirectory() const { return FCurrentDirectory; }
    void SetCurrentDirectory(const String& Value) { FCurrentDirectory = Value; }
    ///@}
    ///@{
    /// Entries NAME=value; empty: the child inherits this program's environment.
    TStrings& Environment() { return *FEnvironment; }
    void SetEnvironment(const TStrings& Value);
    ///@}
    ///@{
    /// The child's priority class (default ppNormal).
    TProcessPriority Priority() const { return FPriority; }
    void SetPriority(TProcessPriority Value) { FPriority = Value; }
    ///@}
    ///@{
    /// How the child's first window starts (Windows).
    TCPSStartupInfo& StartupInfo() { return *FStartupInfo; }
    void SetStartupInfo(const TCPSStartupInfo& Value);
    ///@}
    ///@{
    /// Watch a child started without redirection. Setting it returns to
    /// psReady; raises while a watched child still has live threads.
    bool WaitForTerminate() const { return FWaitForTerminate; }
    void SetWaitForTerminate(bool Value);
    ///@}
    ///@{
    /// How the child runs: on pipes, on a terminal, with its lines kept
    /// (TConsoleOption).
    TConsoleOptions ConsoleOptions() const { return FConsoleOptions; }
    void SetConsoleOptions(TConsoleOptions Value) { FConsoleOptions = Value; }
    ///@}

    ///@{
    /// Terminal mode (coTerminal). The terminal's size, 80 x 24 unless set;
    /// set while a child runs on the terminal, the child sees the change
    /// (and is told, SIGWINCH on Linux). Raises EOSError when the terminal
    /// refuses it.
    Cardinal TerminalColumns() const { return FTerminalColumns; }
    Cardinal TerminalRows() const { return FTerminalRows; }
    void SetTerminalSize(Cardinal Columns, Cardinal Rows);
    ///@}
    ///@{
    /// The child's TERM on Linux unless Environment names one ("dumb" unless
    /// set: the component shows lines, not a screen); an inherited TERM is
    /// replaced, as it describes this program's terminal. Empty: TERM is left
    /// as the environment has it.
    const String& TerminalType() const { return FTerminalType; }
    void SetTerminalType(const String& Value) { FTerminalType = Value; }
    ///@}
    /// Whether what is written to the child shows now (read from the
    /// terminal at each call; TTerminalEcho in <platform/Terminal.h>), so that
    /// an owner can hide a password being typed (teOff): teUnknown in pipe
    /// mode, without a running child, and on Windows, whose pseudo console
    /// does not tell.
    TTerminalEcho Echo() const;

    /// Raised once after a watched child has ended and every worker finished.
    /// When the exit code could not be had (the wait for the child failed, or
    /// on Linux the host program collected the child's status itself), the
    /// error goes to the application's exception handler first (which shows
    /// it unless the program set one), the code passed is 0 and
    /// ExitCodeKnown() is false.
    TCPSTerminateEvent OnTerminate;
    /// Raised once the input queue has been written to the child whole after
    /// a Write that found no room in it (the child has read enough of its
    /// input for the queue to go): a writer with more to send goes on then.
    /// Not raised once the input is closed or the child has ended.
    TNotifyEvent OnInputWritten;
    /// The exit code of the last watched child, as OnTerminate passes it, set
    /// as soon as the child has ended (its output may still be being read).
    Cardinal ExitCode() const { return FExitCode; }
    /// Whether ExitCode() is the child's own: false from Run until the child
    /// has ended, and for good when its code could not be had (ExitCode() is
    /// 0 then).
    bool ExitCodeKnown() const { return FExitCodeKnown; }
    ///@{
    /// Output events of standard output; stored in InputReader.
    void SetOnRead(TCPSReadEvent Value);
    void SetOnRawRead(TCPSRawReadEvent Value);
    ///@}
    ///@{
    /// Terminal mode: the child cleared its screen, as `cls` clears a console
    /// (ConsoleOutput is emptied first, unless coOwnerData is set), or set its
    /// window title; stored in InputReader.
    void SetOnClear(TNotifyEvent Value);
    void SetOnTitle(TCPSTitleEvent Value);
    ///@}
    /// Terminal mode: the child rang the bell (BEL), which shows nothing in
    /// the lines; stored in InputReader.
    void SetOnBell(TNotifyEvent Value);
    ///@{
    /// Terminal mode: a full-screen program took the screen or left it, and
    /// rows of it changed (once per batch of output read); stored in
    /// InputReader. The screen is on while the program is on the alternate
    /// screen (an editor, a pager), or while a program the leader started
    /// addresses the rows of the main screen (top) until the leader is back
    /// in front; what the alternate screen shows never enters ConsoleOutput
    /// or OnRead, what the main screen shows becomes lines when it ends.
    void SetOnScreenStart(TNotifyEvent Value);
    void SetOnScreenEnd(TNotifyEvent Value);
    void SetOnScreenChange(TCPSScreenChangeEvent Value);
    ///@}
    /// The screen while it is on (between OnScreenStart and OnScreenEnd),
    /// else none.
    const TScreenView* Screen() const;
    /// The input modes the program in front has set with its output
    /// (application cursor keys and keypad, bracketed paste), for
    /// TerminalKeyBytes; all off in pipe mode and after a reset.
    TTerminalInputModes InputModes() const;
    /// Terminal mode: the window title the child set last in this run,
    /// empty while it has set none (OnTitle tells of each).
    const String& Title() const;
    ///@{
    /// Output events of a separate standard error; stored in ErrorReader.
    void SetOnErrorRead(TCPSReadEvent Value);
    void SetOnErrorRawRead(TCPSRawReadEvent Value);
    ///@}
    ///@{
    /// The same events with UTF-8 text (a std::string_view valid during the
    /// call), raised after the UTF-16 ones: on Linux the line's bytes as they
    /// are, on Windows converted from the ANSI code page. The line protocol
    /// and the control characters are the same. With only these set and
    /// coOwnerData, no UTF-16 text is made for any line.
    void SetOnReadUtf8(TCPSReadUtf8Event Value);
    void SetOnRawReadUtf8(TCPSRawReadUtf8Event Value);
    void SetOnErrorReadUtf8(TCPSReadUtf8Event Value);
    void SetOnErrorRawReadUtf8(TCPSRawReadUtf8Event Value);
    ///@}

    /// The last child; the handles are open only while it is watched.
    const os::PROCESS_INFORMATION& ProcessInfo() const { return FProcessInfo; }
    /// Whether a child is watched now (TCPSState).
    TCPSState State() const { return FState; }
    /// The lines of standard output, unless coOwnerData is set.
    TStrings& ConsoleOutput();
    ///@{
    /// The readers of standard output and of a separate standard error
    /// (declared in <process/Reader.h>).
    TBaseReader& InputReader();
    TBaseReader& ErrorReader();
    ///@}

    /// Starts the child. Raises EComponentError while a watched child still
    /// runs, EListError for an empty environment entry, EOSError when pipes or
    /// the process cannot be created (the component is then back in psReady).
    void Run();
    /// Stops watching the child without stopping it; no OnTerminate follows.
    void StopWaiting();
    /// Queue bytes for the child's standard input: all or nothing, false when
    /// they are not queued (no redirected child, input closed, queue full).
    bool Write(const AnsiString& S);
    ///@{
    /// Write of S followed by the line end: CR LF on pipes; in terminal mode
    /// CR, as the Enter key sends. A terminal keeps at most
    /// kTerminalLineLimit bytes of a line being typed (Linux's canonical
    /// mode: 4095) and drops the rest of a longer one, so a longer S is
    /// refused (false) rather than cut. (Bytes of the line sent before with
    /// Write are the caller's to count.)
    static constexpr Cardinal kTerminalLineLimit = 4095;
    bool WriteLn(const AnsiString& S);
    ///@}
    /// Gives the foreground program what Ctrl+C gives it in a terminal: in
    /// terminal mode the terminal's interrupt character (Linux: VINTR as the
    /// child has set it; Windows: Ctrl+C) queued as input; on pipes SIGINT to
    /// the child's process group where it has one of its own (Linux: a child
    /// started with cfNewProcGroup, cfNewConsole or cfDetached), or a Ctrl+C
    /// event to the child's console (Windows, when this program has no console
    /// of its own). False when the child could not be interrupted so (no
    /// watched child, no group or console of its own, interrupt character
    /// disabled, input queue full).
    bool Interrupt();
    /// Makes the foreground program see the end of its input: in terminal
    /// mode the terminal's end-of-file character (Linux: VEOF, which ends a
    /// read at the start of a line; Windows: Ctrl+Z and CR), so that the
    /// interpreter goes on; on pipes the input pipe is closed. False when
    /// there is no input to end (no watched redirected child, input closed,
    /// queue full).
    bool EndOfInput();

    /// These three act on the last child itself, never on a process that got
    /// its id after it ended; each raises "Process is not running" in psReady.
    /// Kill the last child (exit code 0); raise the OS error when it has ended.
    void Terminate();
    /// Kill the last child and all its descendants, the deepest first; one
    /// that cannot be killed does not spare the others, the child itself
    /// included. What the child started is killed also after it has lost its
    /// parent, as far as the child's tree is held together: on Windows by the
    /// job object each run's child starts in (a process that breaks away on
    /// purpose leaves it); on Linux by the process group or session the child
    /// leads (terminal mode, cfNewProcGroup, cfNewConsole, cfDetached), which
    /// a process leaves on purpose with setsid or setpgid. A Linux child
    /// started without a group of its own stays in this program's, which is
    /// not killed: a descendant whose parent ended before the kill is then
    /// nobody's descendant and escapes it (a shell's background job, a
    /// daemon). Whether every process found is gone (true when everything
    /// had ended already).
    bool TerminateTree();
    /// Ask the last child to close (os::AskChildToClose: on Windows WM_CLOSE
    /// to its visible and console windows, or WM_QUIT to their threads; on
    /// Linux SIGHUP, or SIGTERM); true when it had something that got the
    /// request, false when it has ended.
    bool CloseApplication(bool SendQuit);
    /// Terminal mode: whether the child itself (the session's leader, the
    /// interpreter) has the terminal, rather than a program it started;
    /// true on pipes, without a child, and on Windows, which does not tell.
    bool LeaderInFront() override;

private:
    // TReaderOwner
    bool OwnerData() const override { return FConsoleOptions.Contains(coOwnerData); }
    THandle NotifyHandle() override;
    TObject* EventSender() override { return this; }
    TRunToken JoinRun() override;
    void AnswerTerminal(std::string_view Bytes) override;

    void EnsureNotWatching() const;
    void EnsureIdle() const;
    void EnsureStarted() const;
    // What the kills and the close request go through, in psRunning and
    // psWaiting: the hold, or the process handle while the child is watched.
    THandle ChildHandle() const;
    void ReleaseProcessHandles();
    void ResetToReady();
    void MarkRunning();
    void MarkWaiting();
    Cardinal ProcessCreationFlags() const;
    void StartWatchThread(std::unique_ptr<TWaitForProcessThread> Thread);
    void NotifyWndProc(TMessage& Msg);
    void DrainReader(TReader& Reader);
    void WatchThreadDone(TObject* Sender);
    void WorkerFinished(std::intptr_t Tag);
    void StopWatching();

    String FApplicationName;
    String FCommandLine;
    TCPSFlags FCreationFlags{cfUnicode};
    String FCurrentDirectory;
    std::unique_ptr<TStringList> FEnvironment;
    TCPSState FState = psReady;
    std::unique_ptr<TCPSStartupInfo> FStartupInfo;
    TProcessPriority FPriority = ppNormal;
    os::PROCESS_INFORMATION FProcessInfo{};
    // A hold on the last child (os::HoldChild) once it is no longer watched
    // (psRunning), when its process handle is closed. None in psReady and
    // psWaiting, where the process handle stays open until the run ends.
    TOwnedHandle FChild;
    // The hold on the last child's process tree (os::TStartRequest::
    // HoldTree), as long as the hold on the child: what TerminateTree kills
    // beyond the parent links.
    TOwnedHandle FTree;
    bool FWaitForTerminate = true;
    TConsoleOptions FConsoleOptions{coOwnerData};
    TWaitForProcessThread* FWaitThread = nullptr;  // frees itself
    // FWaitThread when it feeds the child's input (a redirected run), or none.
    TConsoleThread* FInputThread = nullptr;
    Cardinal FTerminalColumns = 80;
    Cardinal FTerminalRows = 24;
    String FTerminalType = u"dumb";
    // The terminal of the current run in terminal mode; shared with the watch
    // thread, which closes it on Windows once the child has ended.
    std::shared_ptr<TPseudoTerminal> FTerminal;
    std::unique_ptr<TReader> FInputReader;
    std::unique_ptr<TReader> FErrorReader;
    THandle FHandle = 0;
    Cardinal FExitCode = 0;
    bool FExitCodeKnown = false;
    // The current run: its workers, the watch thread's error, the posting
    // of each worker's end; and the watch thread's token of it.
    std::unique_ptr<TRun> FRun;
    TRunToken FWatchRun;
};

}  // namespace cps
