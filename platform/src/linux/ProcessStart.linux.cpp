// StartProcess: the command line becomes argv, the places the program may be
// are listed, and the child is started (ProcessSpawn), which tries them and
// reports a failing chdir or exec as its own result, so a program that cannot
// be started fails here with its errno.
#include <platform/Errors.h>
#include <platform/Process.h>
#include <platform/Terminal.h>
#include <platform/Text.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/ProcessCommandLine.linux.h"
#include "linux/ProcessSearch.linux.h"
#include "linux/ProcessSpawn.linux.h"
#include "linux/Terminal.linux.h"

extern char** environ;

namespace cps {

namespace os {
namespace {

// The nice value of a priority class; none when the flags name no class.
// With several classes the lowest wins, as on Windows.
std::optional<int> NiceOfPriorityClass(Cardinal CreationFlags)
{
    if (CreationFlags & kIdlePriorityClass)
        return 19;
    if (CreationFlags & kBelowNormalPriorityClass)
        return 5;
    if (CreationFlags & kNormalPriorityClass)
        return 0;
    if (CreationFlags & kAboveNormalPriorityClass)
        return -5;
    if (CreationFlags & kHighPriorityClass)
        return -10;
    if (CreationFlags & kRealtimePriorityClass)
        return -15;
    return std::nullopt;
}

std::vector<std::string> EnvironmentEntries(const char16_t* Block)
{
    std::vector<std::string> Entries;
    for (const char16_t* Entry = Block; *Entry;) {
        const String Text(Entry);
        Entries.push_back(StringToUtf8(Text));
        Entry += Text.size() + 1;
    }
    return Entries;
}

std::vector<char*> PointerVector(std::vector<std::string>& Strings)
{
    std::vector<char*> Pointers;
    Pointers.reserve(Strings.size() + 1);
    for (std::string& S : Strings)
        Pointers.push_back(S.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

// TERM=Type in Entries: Inherited true, Entries empty: this program's
// environment with its TERM replaced; otherwise added unless one is there.
void SetTerminalType(std::vector<std::string>& Entries, bool Inherited, const std::string& Type)
{
    const auto IsTerm = [](const std::string& Entry) { return Entry.rfind("TERM=", 0) == 0; };
    if (Inherited) {
        for (char** Entry = environ; *Entry; ++Entry)
            if (!IsTerm(*Entry))
                Entries.emplace_back(*Entry);
    } else {
        for (const std::string& Entry : Entries)
            if (IsTerm(Entry))
                return;
    }
    Entries.push_back("TERM=" + Type);
}

// Whether the system keeps the exit status of this program's children for
// it to collect (see Process.h).
bool ChildExitStatusIsKept()
{
    struct sigaction Action {};
    return sigaction(SIGCHLD, nullptr, &Action) != 0 ||
           (Action.sa_handler != SIG_IGN && (Action.sa_flags & SA_NOCLDWAIT) == 0);
}

}  // namespace

bool StartProcess(const TStartRequest& Start, PROCESS_INFORMATION& ProcessInformation)
{
    std::vector<std::string> Arguments =
        posix::SplitCommandLine(Start.CommandLine ? StringToUtf8(Start.CommandLine) : std::string());
    std::string Name;
    if (Start.ApplicationName) {
        Name = StringToUtf8(Start.ApplicationName);
        if (Arguments.empty())
            Arguments.push_back(Name);
    } else if (!Arguments.empty()) {
        Name = Arguments[0];
    }
    if (!ChildExitStatusIsKept()) {
        SetLastError(kErrorChildSignalIgnored);
        return false;
    }

    std::vector<std::string> Programs;
    if (const int Error = posix::ProgramCandidates(Name, Start.ApplicationName == nullptr, Programs)) {
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }
    const std::vector<char*> ProgramPointers = PointerVector(Programs);

    std::vector<std::string> EnvironmentStrings;
    std::vector<char*> EnvironmentPointers;
    char** Envp = environ;
    const TPseudoTerminal* const Terminal = Start.Terminal;
    if (Start.Environment)
        EnvironmentStrings = EnvironmentEntries(Start.Environment);
    const bool SetsTerm = Terminal && !Terminal->TerminalType().empty();
    if (SetsTerm)
        SetTerminalType(EnvironmentStrings, Start.Environment == nullptr, StringToUtf8(Terminal->TerminalType()));
    if (Start.Environment || SetsTerm) {
        EnvironmentPointers = PointerVector(EnvironmentStrings);
        Envp = EnvironmentPointers.data();
    }
    std::vector<char*> Argv = PointerVector(Arguments);

    posix::TSpawnRequest Request;
    Request.Programs = ProgramPointers.data();
    Request.ProgramCount = Programs.size();
    Request.Argv = Argv.data();
    Request.Envp = Envp;
    std::string Directory;
    if (Start.CurrentDirectory) {
        Directory = StringToUtf8(Start.CurrentDirectory);
        Request.Directory = Directory.c_str();
    }
    if (Terminal) {
        const int Slave = posix::HandleDescriptor(Terminal->Impl().Slave.Get());
        Request.PlaceStandardDescriptors = true;
        for (int& Fd : Request.StandardDescriptors)
            Fd = Slave;
        Request.ControllingTerminal = Slave;
    } else if (Start.RedirectStandardHandles) {
        Request.PlaceStandardDescriptors = true;
        const THandle Handles[] = {Start.StandardInput, Start.StandardOutput, Start.StandardError};
        for (int Target = 0; Target < 3; ++Target)
            Request.StandardDescriptors[Target] = Handles[Target] == 0 ? -1 : static_cast<int>(Handles[Target]);
    }
    if (Terminal || (Start.CreationFlags & (kCreateNewConsole | kDetachedProcess)))
        Request.Group = posix::TSpawnRequest::TGroup::NewSession;  // also a new process group
    else if (Start.CreationFlags & kCreateNewProcessGroup)
        Request.Group = posix::TSpawnRequest::TGroup::NewGroup;
    Request.Nice = NiceOfPriorityClass(Start.CreationFlags);

    pid_t Pid = 0;
    int ProcessFd = -1;
    if (const int Error = posix::Spawn(Request, Pid, ProcessFd)) {
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }
    ProcessFd = posix::KeepAboveStandardStreams(ProcessFd);
    if (ProcessFd < 0) {
        // Without a handle the child could be neither watched nor reaped.
        const int Error = errno;
        kill(Pid, SIGKILL);
        siginfo_t Info;
        posix::RetryOnInterrupt([&] { return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED); });
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }
    posix::RegisterChild(ProcessFd, Pid);
    ProcessInformation.hTree = 0;
    if (Start.HoldTree && Request.Group != posix::TSpawnRequest::TGroup::Inherited) {
        // A pidfd outside the registry, as a hold is: it leaves the reaping
        // to the process handle. Without it only the parent links are left.
        const int Tree = fcntl(ProcessFd, F_DUPFD_CLOEXEC, 3);
        if (Tree >= 0)
            ProcessInformation.hTree = static_cast<THandle>(Tree);
    }
    ProcessInformation.hProcess = static_cast<THandle>(ProcessFd);
    ProcessInformation.hThread = 0;
    ProcessInformation.dwProcessId = static_cast<Cardinal>(Pid);
    ProcessInformation.dwThreadId = static_cast<Cardinal>(Pid);
    return true;
}

}  // namespace os

}  // namespace cps
