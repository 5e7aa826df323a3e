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

void CloseDescriptor(int& Fd)
{
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
}

[[noreturn]] void RaiseErrno(const char16_t* What)
{
    RaiseOSError(static_cast<Cardinal>(errno), What);
}

int CopyOf(int Fd)
{
    const int Copy = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
    if (Copy < 0)
        RaiseErrno(u"fcntl(F_DUPFD_CLOEXEC, pty)");
    return Copy;
}

THandle Take(int& Fd)
{
    const int Taken = Fd;
    Fd = -1;
    return Taken < 0 ? 0 : static_cast<THandle>(Taken);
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

TPseudoTerminal::TPseudoTerminal(Cardinal Columns, Cardinal Rows, const String& TerminalType)
    : FImpl(std::make_unique<TImpl>()), FTerminalType(TerminalType)
{
    try {
        FImpl->Master = posix::KeepAboveStandardStreams(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (FImpl->Master < 0)
            RaiseErrno(u"posix_openpt");
        if (grantpt(FImpl->Master) != 0)
            RaiseErrno(u"grantpt");
        if (unlockpt(FImpl->Master) != 0)
            RaiseErrno(u"unlockpt");
        // The slave is opened through the master, not by its name: no other
        // terminal can be opened in its place meanwhile.
        FImpl->Slave = posix::KeepAboveStandardStreams(ioctl(FImpl->Master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (FImpl->Slave < 0)
            RaiseErrno(u"ioctl(TIOCGPTPEER)");
        if (!Resize(Columns, Rows))
            RaiseLastOSError(u"ioctl(TIOCSWINSZ)");
        FImpl->Output = CopyOf(FImpl->Master);
        FImpl->Input = CopyOf(FImpl->Master);
    } catch (...) {
        Close();
        throw;
    }
}

TPseudoTerminal::~TPseudoTerminal() { Close(); }

THandle TPseudoTerminal::ExtractOutput() { return Take(FImpl->Output); }
THandle TPseudoTerminal::ExtractInput() { return Take(FImpl->Input); }

void TPseudoTerminal::ChildStarted() { CloseDescriptor(FImpl->Slave); }

void TPseudoTerminal::ChildEnded() {}

bool TPseudoTerminal::Resize(Cardinal Columns, Cardinal Rows)
{
    winsize Size{};
    Size.ws_col = static_cast<unsigned short>(Columns == 0 ? 1 : Columns > 0xFFFF ? 0xFFFF : Columns);
    Size.ws_row = static_cast<unsigned short>(Rows == 0 ? 1 : Rows > 0xFFFF ? 0xFFFF : Rows);
    // The kernel tells the foreground group (SIGWINCH) when the size changes.
    if (FImpl->Master >= 0 && ioctl(FImpl->Master, TIOCSWINSZ, &Size) != 0) {
        posix::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

TTerminalEcho TPseudoTerminal::Echo() const
{
    // The master reports the slave's modes.
    termios Modes{};
    if (FImpl->Master < 0 || tcgetattr(FImpl->Master, &Modes) != 0)
        return teUnknown;
    if (Modes.c_lflag & ECHO)
        return teOn;
    return (Modes.c_lflag & ICANON) ? teOff : teByProgram;
}

AnsiString TPseudoTerminal::InterruptInput() const { return ControlCharacter(FImpl->Master, VINTR); }

AnsiString TPseudoTerminal::EndOfInputInput() const { return ControlCharacter(FImpl->Master, VEOF); }

void TPseudoTerminal::Close()
{
    CloseDescriptor(FImpl->Slave);
    CloseDescriptor(FImpl->Output);
    CloseDescriptor(FImpl->Input);
    CloseDescriptor(FImpl->Master);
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
