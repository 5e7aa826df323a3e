#include "support/linux/ForkedCopy.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "support/Wait.h"

namespace testsupport {

TForkedCopy::TForkedCopy(const std::function<int()>& Body)
{
    FPid = fork();
    if (FPid != 0)
        return;
    // Past the waits of the copy's own steps, which fail first and say why,
    // and before the test's time limit.
    alarm(static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(kWaitLimit * 7 / 6).count()));
    int Code = 99;
    try {
        Code = Body();
    } catch (...) {
    }
    _exit(Code);
}

TForkedCopy::~TForkedCopy()
{
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        Wait();
    }
}

int TForkedCopy::Wait()
{
    if (FPid <= 0)
        return -1;
    int Status = 0;
    pid_t Waited;
    do
        Waited = waitpid(FPid, &Status, 0);
    while (Waited < 0 && errno == EINTR);
    FPid = -1;
    if (Waited < 0)
        return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

std::string DescribeCopyEnd(int Code)
{
    if (Code == 128 + SIGALRM)
        return "the forked copy ran out of time";
    if (Code > 128)
        return "the forked copy died of signal " + std::to_string(Code - 128);
    if (Code < 0)
        return "no forked copy";
    return "the forked copy ended with " + std::to_string(Code);
}

}  // namespace testsupport
