#include "ChildSystem.h"

#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace child {

void PrepareStandardStreams()
{
    static char OutBuffer[1 << 20];
    static char ErrBuffer[1 << 20];
    std::setvbuf(stdout, OutBuffer, _IOFBF, sizeof OutBuffer);
    std::setvbuf(stderr, ErrBuffer, _IOFBF, sizeof ErrBuffer);
}

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> StartupShowWindow()
{
    return std::nullopt;
}

std::string CurrentDirectory()
{
    std::string Directory(4096, '\0');
    if (!getcwd(Directory.data(), Directory.size()))
        return "?";
    Directory.resize(Directory.find('\0'));
    return Directory;
}

std::optional<std::string> EnvironmentValue(const std::string& Name)
{
    const char* Value = std::getenv(Name.c_str());
    if (!Value)
        return std::nullopt;
    return std::string(Value);
}

std::vector<std::string> InheritedHandles()
{
    // Everything open now came from the parent, except the directory being
    // listed.
    std::vector<int> Fds;
    if (DIR* Directory = opendir("/proc/self/fd")) {
        const int Own = dirfd(Directory);
        while (const dirent* Entry = readdir(Directory)) {
            char* End = nullptr;
            const long Fd = std::strtol(Entry->d_name, &End, 10);
            if (End != Entry->d_name && *End == '\0' && Fd > 2 && Fd != Own)
                Fds.push_back(static_cast<int>(Fd));
        }
        closedir(Directory);
    }
    std::sort(Fds.begin(), Fds.end());
    std::vector<std::string> Result;
    for (const int Fd : Fds)
        Result.push_back(std::to_string(Fd));
    return Result;
}

bool StandardInputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

void TextStandardInput() {}

std::size_t ReadStandardInput(char* Buffer, std::size_t Size)
{
    for (;;) {
        const ssize_t Count = read(STDIN_FILENO, Buffer, Size);
        if (Count >= 0)
            return static_cast<std::size_t>(Count);
        if (errno != EINTR)
            return 0;
    }
}

void PauseMilliseconds(unsigned long Milliseconds)
{
    timespec Time{static_cast<time_t>(Milliseconds / 1000), static_cast<long>(Milliseconds % 1000) * 1000000L};
    while (nanosleep(&Time, &Time) != 0 && errno == EINTR) {
    }
}

void Crash()
{
    // No core file, and the default action even where a runtime (such as a
    // sanitizer) has its own handler.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit NoCore{0, 0};
    setrlimit(RLIMIT_CORE, &NoCore);
    struct sigaction Default{};
    Default.sa_handler = SIG_DFL;
    sigaction(SIGSEGV, &Default, nullptr);
    // An address the compiler cannot see: a real store into the unmapped
    // first page.
    volatile std::uintptr_t Address = 16;
    *reinterpret_cast<volatile char*>(Address) = 1;
    std::abort();
}

void WaitUntilKilled()
{
    for (;;)
        pause();
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(getpid());
}

unsigned long ParentProcessId()
{
    return static_cast<unsigned long>(getppid());
}

bool CreateOutputPipe(TPipe& Pipe)
{
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0)
        return false;
    Pipe.ReadEnd = Fds[0];
    Pipe.WriteEnd = Fds[1];
    return true;
}

void ClosePipeEnd(std::intptr_t End)
{
    close(static_cast<int>(End));
}

bool ReadLine(std::intptr_t End, std::string& Line)
{
    Line.clear();
    for (;;) {
        char C;
        const ssize_t Count = read(static_cast<int>(End), &C, 1);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        if (C == '\n')
            return true;
        Line += C;
    }
}

std::intptr_t StandardOutput()
{
    return STDOUT_FILENO;
}

std::intptr_t NullOutput()
{
    static const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return Null;
}

bool StartCopy(const std::vector<std::string>& Arguments, std::intptr_t Output, bool WaitForEnd)
{
    std::vector<std::string> Strings{"/proc/self/exe"};
    Strings.insert(Strings.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> Argv;
    for (std::string& S : Strings)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, static_cast<int>(Output), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    pid_t Pid;
    const int Error = posix_spawn(&Pid, "/proc/self/exe", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0)
        return false;
    if (WaitForEnd) {
        int Status;
        while (waitpid(Pid, &Status, 0) < 0)
            if (errno != EINTR)
                return false;
    }
    return true;
}

bool BecomeUnprivileged()
{
    const gid_t Group = 65534;
    return setgroups(0, nullptr) == 0 && setresgid(Group, Group, Group) == 0 && setresuid(65534, 65534, 65534) == 0;
}

namespace {
int ConsoleFd = -1;
}  // namespace

bool OpenConsole()
{
    ConsoleFd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    return ConsoleFd >= 0;
}

std::size_t ReadFromConsole(char* Buffer, std::size_t Size)
{
    ssize_t Result;
    do
        Result = read(ConsoleFd, Buffer, Size);
    while (Result < 0 && errno == EINTR);
    return Result > 0 ? static_cast<std::size_t>(Result) : 0;
}

void WriteToConsole(const std::string& Text)
{
    for (std::size_t Done = 0; Done < Text.size();) {
        const ssize_t Result = write(ConsoleFd, Text.data() + Done, Text.size() - Done);
        if (Result < 0 && errno == EINTR)
            continue;
        if (Result <= 0)
            return;
        Done += static_cast<std::size_t>(Result);
    }
}

}  // namespace child
