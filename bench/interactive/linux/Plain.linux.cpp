// Plain children: posix_spawnp, pipe2, read, write and waitpid, as a small C
// program would call them.
#include "Plain.h"
#include "PlainEcho.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace interactive {

namespace {

constexpr char kLine[] = "abcdefghijklmnopqrstuvwxyz01234";
static_assert(sizeof kLine == kLineBytes);  // the NUL stands for the LF

char* const* ArgvOf(TChildKind Kind)
{
    static char True[] = "true", Echo[] = "echo", Cat[] = "cat";
    static char Line[sizeof kLine];
    std::memcpy(Line, kLine, sizeof kLine);
    static char* const TrueArgv[] = {True, nullptr};
    static char* const EchoArgv[] = {Echo, Line, nullptr};
    static char* const CatArgv[] = {Cat, nullptr};
    switch (Kind) {
    case ckTrue: return TrueArgv;
    case ckOneLine: return EchoArgv;
    default: return CatArgv;
    }
}

bool Spawn(TChildKind Kind, int Input, int Output, pid_t& Pid)
{
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    if (Input >= 0)
        posix_spawn_file_actions_adddup2(&Actions, Input, 0);
    if (Output >= 0)
        posix_spawn_file_actions_adddup2(&Actions, Output, 1);
    const int Error = posix_spawnp(&Pid, ArgvOf(Kind)[0], &Actions, nullptr, ArgvOf(Kind), environ);
    posix_spawn_file_actions_destroy(&Actions);
    return Error == 0;
}

bool Reap(pid_t Pid)
{
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

class TPosixEcho : public TPlainEcho {
public:
    bool Start()
    {
        int In[2], Out[2];
        if (pipe2(In, O_CLOEXEC) != 0)
            return false;
        if (pipe2(Out, O_CLOEXEC) != 0) {
            close(In[0]);
            close(In[1]);
            return false;
        }
        const bool Started = Spawn(ckEcho, In[0], Out[1], FPid);
        close(In[0]);
        close(Out[1]);
        FWrite = In[1];
        FRead = Out[0];
        return Started;
    }
    ~TPosixEcho() override
    {
        CloseInput();
        if (FPid > 0)
            Reap(FPid);
        close(FRead);
    }

protected:
    bool Send(const char* Line, std::size_t Size) override
    {
        return write(FWrite, Line, Size) == static_cast<ssize_t>(Size);
    }
    bool Receive(char* Back, std::size_t Capacity, std::size_t& Got) override
    {
        const ssize_t N = read(FRead, Back + Got, Capacity - Got);
        if (N <= 0)
            return false;
        Got += static_cast<std::size_t>(N);
        return true;
    }
    // The child sees the end of its input and ends.
    void CloseInput()
    {
        if (FWrite >= 0)
            close(FWrite);
        FWrite = -1;
    }

    pid_t FPid = -1;
    int FWrite = -1;
    int FRead = -1;
};

class TThreadedEcho : public TPosixEcho {
public:
    bool Start()
    {
        FReady = eventfd(0, EFD_CLOEXEC);
        if (FReady < 0 || !TPosixEcho::Start())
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
        if (FReady >= 0)
            close(FReady);
    }

protected:
    bool Receive(char* Back, std::size_t Capacity, std::size_t& Got) override
    {
        std::uint64_t Count = 0;
        return read(FReady, &Count, sizeof Count) == sizeof Count && FHandOver.Take(Back, Capacity, Got);
    }

private:
    void ReadLoop()
    {
        char Buffer[4096];
        for (;;) {
            const ssize_t N = read(FRead, Buffer, sizeof Buffer);
            if (N < 0 && errno == EINTR)
                continue;
            FHandOver.Put(Buffer, N > 0 ? static_cast<std::size_t>(N) : 0);
            const std::uint64_t One = 1;
            if (write(FReady, &One, sizeof One) != sizeof One || N <= 0)
                return;
        }
    }

    int FReady = -1;
    std::thread FReader;
    THandOver FHandOver;
};

}  // namespace

cps::String ChildCommandLine(TChildKind Kind)
{
    switch (Kind) {
    case ckTrue: return u"true";
    case ckOneLine: return u"echo " + cps::String(kLine, kLine + sizeof kLine - 1);
    case ckFlood: return u"yes " + cps::String(kLine, kLine + sizeof kLine - 1);
    default: return u"cat";
    }
}

const char* OneLineText() { return kLine; }

bool PlainStart(TChildKind Kind, bool Redirect)
{
    pid_t Pid = 0;
    if (!Redirect)
        return Spawn(Kind, -1, -1, Pid) && Reap(Pid);
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return false;
    const bool Started = Spawn(Kind, -1, Pipe[1], Pid);
    close(Pipe[1]);
    std::size_t Total = 0;
    char Buffer[1024];
    ssize_t N;
    while (Started && ((N = read(Pipe[0], Buffer, sizeof Buffer)) > 0 || (N < 0 && errno == EINTR)))
        Total += N > 0 ? static_cast<std::size_t>(N) : 0;
    close(Pipe[0]);
    const std::size_t Expected = Kind == ckOneLine ? kLineBytes : 0;
    return Started && Reap(Pid) && Total == Expected;
}

std::unique_ptr<TPlainEcho> StartPlainEcho() { return Started<TPosixEcho>(); }

std::unique_ptr<TPlainEcho> StartThreadedEcho() { return Started<TThreadedEcho>(); }

std::int64_t ContextSwitches()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_nvcsw + Usage.ru_nivcsw;
}

}  // namespace interactive
