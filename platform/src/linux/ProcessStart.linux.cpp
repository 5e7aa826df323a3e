// StartProcess: posix_spawn, which reports a failing chdir or exec as its own
// result (glibc runs the child on a vfork-like clone and waits for the exec),
// so a program that cannot be started fails here with its errno.
#include <platform/Errors.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "linux/Descriptors.linux.h"
#include "linux/ProcessChildren.linux.h"
#include "linux/ProcessCommandLine.linux.h"
#include "linux/ProcessSearch.linux.h"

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

// posix_spawn's file actions and attributes, released with the object.
class TSpawnSettings {
public:
    TSpawnSettings()
    {
        FError = posix_spawn_file_actions_init(&FActions);
        FHaveActions = FError == 0;
        if (FError == 0)
            FError = posix_spawnattr_init(&FAttributes);
        FHaveAttributes = FHaveActions && FError == 0;
    }
    ~TSpawnSettings()
    {
        if (FHaveAttributes)
            posix_spawnattr_destroy(&FAttributes);
        if (FHaveActions)
            posix_spawn_file_actions_destroy(&FActions);
    }
    TSpawnSettings(const TSpawnSettings&) = delete;
    TSpawnSettings& operator=(const TSpawnSettings&) = delete;

    // Errors are collected: the first one is kept and reported by Error().
    void Check(int Result)
    {
        if (FError == 0)
            FError = Result;
    }
    int Error() const { return FError; }

    void StandardDescriptor(std::uintptr_t Field, int Target)
    {
        const int Fd = static_cast<int>(FieldToHandle(Field));
        if (Fd == 0)
            Check(posix_spawn_file_actions_addopen(&FActions, Target, "/dev/null", O_RDWR, 0));
        else
            Check(posix_spawn_file_actions_adddup2(&FActions, Fd, Target));
    }

    posix_spawn_file_actions_t FActions;
    posix_spawnattr_t FAttributes;

private:
    int FError;
    bool FHaveActions;
    bool FHaveAttributes;
};

int Spawn(pid_t& Pid, const std::string& Program, TSpawnSettings& Settings, std::vector<char*>& Argv,
          char** Envp)
{
    return posix_spawn(&Pid, Program.c_str(), &Settings.FActions, &Settings.FAttributes, Argv.data(), Envp);
}

// Spawns with the child at nice value Nice. The nice value is per thread on
// Linux and a child starts with its creating thread's, so a short-lived
// thread takes the value and spawns; the caller's own priority is untouched.
// A raise that is not permitted is dropped silently.
int SpawnAtNice(int Nice, pid_t& Pid, const std::string& Program, TSpawnSettings& Settings,
                std::vector<char*>& Argv, char** Envp)
{
    errno = 0;
    const int Current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0 && Current == Nice)
        return Spawn(Pid, Program, Settings, Argv, Envp);
    int Result = 0;
    try {
        std::thread Spawner([&] {
            if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Nice) != 0) {
                // Not permitted: the child keeps this thread's priority.
            }
            Result = Spawn(Pid, Program, Settings, Argv, Envp);
        });
        Spawner.join();
    } catch (const std::system_error& E) {
        return E.code().value() != 0 ? E.code().value() : EAGAIN;
    }
    return Result;
}

// Whether the system keeps the exit status of this program's children for
// it to collect (see Process.h).
bool ChildExitStatusIsKept()
{
    struct sigaction Action {};
    return sigaction(SIGCHLD, nullptr, &Action) != 0 ||
           (Action.sa_handler != SIG_IGN && (Action.sa_flags & SA_NOCLDWAIT) == 0);
}

// The pidfd of child Pid, just started; -1 with the last error set, with the
// child gone, when none can be had.
int OpenChildHandle(pid_t Pid)
{
    const int ProcessFd = posix::OpenProcessFd(Pid);
    if (ProcessFd < 0 && errno == ESRCH) {
        // Only this layer reaps its children, so the host program collected
        // it (a wait for any child), or the pid is unused again.
        SetLastError(kErrorChildCollectedElsewhere);
        return -1;
    }
    if (ProcessFd < 0) {
        // Without a handle the child could be neither watched nor reaped.
        const int OpenError = errno;
        kill(Pid, SIGKILL);
        siginfo_t Info;
        posix::RetryOnInterrupt([&] { return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED); });
        SetLastError(static_cast<Cardinal>(OpenError));
        return -1;
    }
    // A child collected elsewhere may even have left its pid to an unrelated
    // process before the pidfd was opened: only a child of ours can be
    // waited for.
    siginfo_t Info{};
    if (posix::RetryOnInterrupt([&] {
            return waitid(P_PIDFD, static_cast<id_t>(ProcessFd), &Info, WEXITED | WNOHANG | WNOWAIT);
        }) != 0) {
        const int Error = errno;
        close(ProcessFd);
        SetLastError(Error == ECHILD ? kErrorChildCollectedElsewhere : static_cast<Cardinal>(Error));
        return -1;
    }
    return ProcessFd;
}

}  // namespace

bool StartProcess(const char16_t* ApplicationName, char16_t* CommandLine, bool InheritHandles,
                  Cardinal CreationFlags, const char16_t* Environment, const char16_t* CurrentDirectory,
                  const STARTUPINFOW& StartupInfo, PROCESS_INFORMATION& ProcessInformation)
{
    std::vector<std::string> Arguments =
        posix::SplitCommandLine(CommandLine ? StringToUtf8(CommandLine) : std::string());
    std::string Name;
    if (ApplicationName) {
        Name = StringToUtf8(ApplicationName);
        if (Arguments.empty())
            Arguments.push_back(Name);
    } else if (!Arguments.empty()) {
        Name = Arguments[0];
    }
    if (!ChildExitStatusIsKept()) {
        SetLastError(kErrorChildSignalIgnored);
        return false;
    }

    std::string Program;
    if (const int Error = posix::FindProgram(Name, ApplicationName == nullptr, Program)) {
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }

    std::vector<std::string> EnvironmentStrings;
    std::vector<char*> EnvironmentPointers;
    char** Envp = environ;
    if (Environment) {
        EnvironmentStrings = EnvironmentEntries(Environment);
        EnvironmentPointers = PointerVector(EnvironmentStrings);
        Envp = EnvironmentPointers.data();
    }
    std::vector<char*> Argv = PointerVector(Arguments);

    TSpawnSettings Settings;
    if (CurrentDirectory) {
        const std::string Directory = StringToUtf8(CurrentDirectory);
        Settings.Check(posix_spawn_file_actions_addchdir_np(&Settings.FActions, Directory.c_str()));
    }
    if (InheritHandles && (StartupInfo.dwFlags & kStartfUseStdHandles)) {
        Settings.StandardDescriptor(StartupInfo.hStdInput, STDIN_FILENO);
        Settings.StandardDescriptor(StartupInfo.hStdOutput, STDOUT_FILENO);
        Settings.StandardDescriptor(StartupInfo.hStdError, STDERR_FILENO);
    }
    // Nothing but the standard descriptors reaches the child, also none that
    // this program inherited or that a library opened without close-on-exec.
    Settings.Check(posix_spawn_file_actions_addclosefrom_np(&Settings.FActions, STDERR_FILENO + 1));

    // The child starts with no signal blocked and every signal at its default
    // (a host that ignores SIGPIPE must not pass that on).
    short Flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t Signals;
    sigemptyset(&Signals);
    Settings.Check(posix_spawnattr_setsigmask(&Settings.FAttributes, &Signals));
    sigfillset(&Signals);
    Settings.Check(posix_spawnattr_setsigdefault(&Settings.FAttributes, &Signals));
    if (CreationFlags & (kCreateNewConsole | kDetachedProcess)) {
        Flags |= POSIX_SPAWN_SETSID;  // also a new process group
    } else if (CreationFlags & kCreateNewProcessGroup) {
        Flags |= POSIX_SPAWN_SETPGROUP;
        Settings.Check(posix_spawnattr_setpgroup(&Settings.FAttributes, 0));
    }
    Settings.Check(posix_spawnattr_setflags(&Settings.FAttributes, Flags));
    if (Settings.Error() != 0) {
        SetLastError(static_cast<Cardinal>(Settings.Error()));
        return false;
    }

    pid_t Pid = 0;
    const std::optional<int> Nice = NiceOfPriorityClass(CreationFlags);
    const int Error = Nice ? SpawnAtNice(*Nice, Pid, Program, Settings, Argv, Envp)
                           : Spawn(Pid, Program, Settings, Argv, Envp);
    if (Error != 0) {
        SetLastError(static_cast<Cardinal>(Error));
        return false;
    }

    const int ProcessFd = OpenChildHandle(Pid);
    if (ProcessFd < 0)
        return false;
    posix::RegisterChild(ProcessFd, Pid);
    ProcessInformation.hProcess = static_cast<THandle>(ProcessFd);
    ProcessInformation.hThread = 0;
    ProcessInformation.dwProcessId = static_cast<Cardinal>(Pid);
    ProcessInformation.dwThreadId = static_cast<Cardinal>(Pid);
    return true;
}

}  // namespace os

}  // namespace cps
