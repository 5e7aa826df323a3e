/// @file
/// The terminal a child runs on in terminal mode (Linux: a pty pair; Windows:
/// the system's pseudo console), and the interrupt of a child on pipes.
#pragma once

#include <memory>
#include <utility>

#include <platform/OwnedHandle.h>
#include <platform/Types.h>

namespace cps {

/// Whether what is typed shows: teOn the terminal echoes it; teOff it does
/// not, and the program reads whole lines (a password prompt: hide the input);
/// teByProgram the program reads key by key and shows what it wants itself (a
/// line editor at a shell's prompt); teUnknown where that cannot be known
/// (Windows' pseudo console keeps it to itself, or no terminal runs).
enum TTerminalEcho { teUnknown, teOn, teOff, teByProgram };

/// The terminal of a child in terminal mode: made before the child starts,
/// kept for as long as it runs; its ends are the read and write ends of the
/// child's output and input.
class TPseudoTerminal {
public:
    ///@{
    /// Creates the terminal with a size of Columns x Rows (0 counts as 1).
    /// TerminalType is the TERM its child gets (Linux) unless the child's
    /// environment names one; empty: TERM is left as the environment has it.
    /// Raises EOSError naming the call that failed; on a Windows without
    /// pseudo consoles, one naming what is missing.
    TPseudoTerminal(Cardinal Columns, Cardinal Rows, const String& TerminalType);
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
    ///@}

    ///@{
    /// This process's ends of the child's output and input, handed over once
    /// each (none after): a read of the output fails with kErrorBrokenPipe
    /// once the terminal has nothing more to give (Linux: the last holder of
    /// the child's side has gone; Windows: the pseudo console is closed).
    TOwnedHandle ExtractOutput() { return std::move(FOutput); }
    TOwnedHandle ExtractInput() { return std::move(FInput); }
    ///@}
    /// The TERM the terminal was made with.
    const String& TerminalType() const { return FTerminalType; }
    /// The child has been started on the terminal: this process lets go of
    /// the child's side of it (Linux: closes the pty's slave, so that the end
    /// of output comes once the child's holders have gone; Windows: the pipe
    /// ends the pseudo console has copies of).
    void ChildStarted();
    /// The child has ended (called by the thread that watched it): Windows
    /// closes the pseudo console, which keeps its output open as long as it
    /// lives; on Linux the output ends by itself once the child's side has no
    /// holder left.
    void ChildEnded();
    /// Whether the output holds all of the run it ever will once the child
    /// has ended, so that what it holds then is read and the reading stops:
    /// Linux (the session ends with its leader; programs it left in the
    /// background may keep the pty's side open, but they have lost the
    /// terminal, and what they write later is no part of the run). Windows
    /// not: the pseudo console's last output follows ChildEnded.
    bool OutputCompleteAtChildEnd() const;
    /// Sets the size the child sees (and is told of); false with the last
    /// error set on failure. Once the terminal is closed there is no one to
    /// tell: true.
    bool Resize(Cardinal Columns, Cardinal Rows);
    /// Asked of the terminal at each call (Linux: the slave's ECHO and ICANON
    /// flags).
    TTerminalEcho Echo() const;
    ///@{
    /// What written as input gives the foreground program what Ctrl+C and
    /// the end of input give it in a terminal: Linux the terminal's VINTR and
    /// VEOF characters as currently set (empty when disabled); Windows Ctrl+C,
    /// and Ctrl+Z with the line end.
    AnsiString InterruptInput() const;
    AnsiString EndOfInputInput() const;
    ///@}
    /// Whether the session's leader (the child started on the terminal) has
    /// the terminal, rather than a program it started in front of it (Linux:
    /// the foreground process group is the session's). True where that
    /// cannot be known (Windows, a closed terminal, a failed query).
    bool LeaderInFront() const;
    /// Closes the terminal (Windows: ClosePseudoConsole, which ends the
    /// programs still attached and then the pseudo console's output, so it is
    /// called while that output is read). Idempotent; the destructor calls it.
    void Close();

    /// The backend's state (the platform layer's process start uses it).
    struct TImpl;
    /// The backend's state of this terminal.
    TImpl& Impl() const { return *FImpl; }

private:
    std::unique_ptr<TImpl> FImpl;
    String FTerminalType;
    TOwnedHandle FOutput;  // until handed over
    TOwnedHandle FInput;
};

namespace os {
/// Gives a child on pipes what Ctrl+C gives a program in a console: Linux
/// SIGINT to the child's process group, when it leads one of its own (it was
/// started in a new group or session); Windows a Ctrl+C event to the console of
/// the child, when it has one and this program has none of its own to lose.
/// False (with the last error set) when the child cannot be interrupted so.
/// Process is the child's handle, kept open meanwhile (Linux: its pid, and so
/// its group, cannot be reused while the handle is open).
bool InterruptProcess(THandle Process, Cardinal ProcessId);
}  // namespace os

}  // namespace cps
