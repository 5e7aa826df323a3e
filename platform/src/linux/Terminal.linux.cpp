// A pty pair: the master stays here (a copy each for the read and the write
// thread), the slave becomes the child's controlling terminal and standard
// handles (ProcessStart). Every descriptor is close-on-exec and above 0..2.
#include "linux/Terminal.linux.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <platform/Errors.h>

#include "linux/Descriptors.linux.h"

namespace cps {

namespace {

[[noreturn]] void RaiseErrno(const char16_t* What)
{
    RaiseOSError(static_cast<Cardinal>(errno), What);
}

// Owns the descriptor Fd that a call gave; -1: the call failed, and its
// error is raised naming What.
TOwnedHandle Owned(int Fd, const char16_t* What)
{
    if (Fd < 0)
        RaiseErrno(What);
    return TOwnedHandle(static_cast<THandle>(Fd));
}

int Descriptor(const TOwnedHandle& Handle) { return Handle ? static_cast<int>(Handle.Get()) : -1; }

TOwnedHandle CopyOf(const TOwnedHandle& Handle)
{
    return Owned(fcntl(Descriptor(Handle), F_DUPFD_CLOEXEC, 3), u"fcntl(F_DUPFD_CLOEXEC, pty)");
}

// The character c_cc[Index] as input; empty when it is disabled or the
// modes cannot be read.
AnsiString ControlCharacter(int Master, int Index)
{
    termios Modes{};
    if (Master < 0 || tcgetattr(Master, &Modes) != 0 || Modes.c_cc[Index] == _POSIX_VDISABLE)
        return AnsiString();
    return AnsiString(1, static_cast<char>(Modes.c_cc[Index]));
}

}  // namespace

// What is made before a call fails is closed by its owner.
TPseudoTerminal::TPseudoTerminal(Cardinal Columns, Cardinal Rows, const String& TerminalType)
    : FImpl(std::make_unique<TImpl>()), FTerminalType(TerminalType)
{
    FImpl->Master = Owned(posix::KeepAboveStandardStreams(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), u"posix_openpt");
    const int Master = Descriptor(FImpl->Master);
    if (grantpt(Master) != 0)
        RaiseErrno(u"grantpt");
    if (unlockpt(Master) != 0)
        RaiseErrno(u"unlockpt");
    // The slave is opened through the master, not by its name: no other
    // terminal can be opened in its place meanwhile.
    FImpl->Slave = Owned(posix::KeepAboveStandardStreams(ioctl(Master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC)),
                         u"ioctl(TIOCGPTPEER)");
    if (!Resize(Columns, Rows))
        RaiseLastOSError(u"ioctl(TIOCSWINSZ)");
    FOutput = CopyOf(FImpl->Master);
    FInput = CopyOf(FImpl->Master);
}

TPseudoTerminal::~TPseudoTerminal() { Close(); }

void TPseudoTerminal::ChildStarted() { FImpl->Slave.Reset(); }

void TPseudoTerminal::ChildEnded() {}

bool TPseudoTerminal::OutputCompleteAtChildEnd() const { return true; }

bool TPseudoTerminal::Resize(Cardinal Columns, Cardinal Rows)
{
    winsize Size{};
    Size.ws_col = static_cast<unsigned short>(Columns == 0 ? 1 : Columns > 0xFFFF ? 0xFFFF : Columns);
    Size.ws_row = static_cast<unsigned short>(Rows == 0 ? 1 : Rows > 0xFFFF ? 0xFFFF : Rows);
    // The kernel tells the foreground group (SIGWINCH) when the size changes.
    if (FImpl->Master && ioctl(Descriptor(FImpl->Master), TIOCSWINSZ, &Size) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

TTerminalEcho TPseudoTerminal::Echo() const
{
    // The master reports the slave's modes.
    termios Modes{};
    if (!FImpl->Master || tcgetattr(Descriptor(FImpl->Master), &Modes) != 0)
        return teUnknown;
    if (Modes.c_lflag & ECHO)
        return teOn;
    return (Modes.c_lflag & ICANON) ? teOff : teByProgram;
}

AnsiString TPseudoTerminal::InterruptInput() const { return ControlCharacter(Descriptor(FImpl->Master), VINTR); }

AnsiString TPseudoTerminal::EndOfInputInput() const { return ControlCharacter(Descriptor(FImpl->Master), VEOF); }

bool TPseudoTerminal::LeaderInFront() const
{
    // The leader's group is its session's id; the master answers for the
    // slave's session.
    const int Master = Descriptor(FImpl->Master);
    if (Master < 0)
        return true;
    const pid_t Front = tcgetpgrp(Master);
    const pid_t Session = tcgetsid(Master);
    return Front <= 0 || Session <= 0 || Front == Session;
}

void TPseudoTerminal::Close()
{
    FImpl->Slave.Reset();
    FOutput.Reset();
    FInput.Reset();
    FImpl->Master.Reset();
}

namespace os {

bool InterruptProcess(THandle, Cardinal ProcessId)
{
    // A child in this program's own group cannot be given a group's
    // interrupt without this program getting it too.
    const pid_t Pid = static_cast<pid_t>(ProcessId);
    const pid_t Group = Pid > 0 ? getpgid(Pid) : -1;
    if (Group != Pid) {
        SetLastError(Group < 0 ? ESRCH : EPERM);
        return false;
    }
    if (kill(-Pid, SIGINT) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

}  // namespace os

}  // namespace cps
