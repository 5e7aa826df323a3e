// Children whose handles are closed are reaped by the platform layer: no
// zombie is left behind, and no SIGCHLD handler is needed for it; also not in
// a forked child of a program that had its own children reaped so.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <platform/Handles.h>
#include <platform/Process.h>

#include "support/TestChild.h"
#include "support/Wait.h"
#include "support/linux/ForkedCopy.h"

using namespace cps;

namespace {

struct TChildren {
    int Total = 0;
    int Zombies = 0;
};

// The children of this process as /proc lists them.
TChildren CountChildren()
{
    TChildren Result;
    const pid_t Self = getpid();
    for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
        const std::string Name = Entry.path().filename().string();
        if (Name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream Stat(Entry.path() / "stat");
        std::string Text;
        std::getline(Stat, Text);
        const std::size_t Close = Text.rfind(')');
        if (Close == std::string::npos)
            continue;
        std::istringstream Fields(Text.substr(Close + 1));
        char State = 0;
        long Parent = 0;
        if (Fields >> State >> Parent && Parent == Self) {
            ++Result.Total;
            Result.Zombies += State == 'Z';
        }
    }
    return Result;
}

// Whether the platform layer's reaper thread sits in its poll. Until then it
// may be inside the runtime (its start, an allocation), whose locks a fork
// does not always hand over whole (the sanitizers' allocator): a forked copy
// would wait for them for good.
bool ReaperPolls()
{
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream Comm(Task.path() / "comm");
        std::string Name;
        if (!std::getline(Comm, Name) || Name != "cps-reaper")
            continue;
        std::ifstream Call(Task.path() / "syscall");
        long Number = -1;
        if (!(Call >> Number))
            return false;
#ifdef SYS_poll
        if (Number == SYS_poll)
            return true;
#endif
        return Number == SYS_ppoll;
    }
    return false;
}

// Starts the test child with Arguments, its standard handles this program's.
bool StartChild(const std::vector<String>& Arguments, os::PROCESS_INFORMATION& Info, Cardinal CreationFlags = 0)
{
    String CommandLine = testsupport::ChildCommandLine(Arguments);
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    Request.CreationFlags = CreationFlags;
    return os::StartProcess(Request, Info);
}

bool StartUnwatched(const std::vector<String>& Arguments)
{
    os::PROCESS_INFORMATION Info{};
    if (!StartChild(Arguments, Info, os::kNormalPriorityClass))
        return false;
    // As the component does for a child it does not watch: close at once.
    return CloseAndClear(Info.hProcess) && Info.hThread == 0;
}

TEST(ProcessReapingPosix, ThousandUnwatchedStartsLeaveNoZombie)
{
    ASSERT_EQ(signal(SIGCHLD, SIG_DFL), SIG_DFL) << "no SIGCHLD handler is installed";
    const TChildren Before = CountChildren();
    for (int I = 0; I < 1000; ++I)
        ASSERT_TRUE(StartUnwatched({u"exit", u"0"})) << "start " << I;

    // The children end by themselves; the reaper collects them as they do.
    // There is no event to wait for: /proc is looked at again and again.
    TChildren Now;
    EXPECT_TRUE(testsupport::WaitUntil(
        "every child reaped", [&] { return (Now = CountChildren()).Total <= Before.Total; }, testsupport::kLongWaitLimit));
    EXPECT_EQ(Now.Total, Before.Total);
    EXPECT_EQ(Now.Zombies, Before.Zombies);
}

TEST(ProcessReapingPosix, ClosingTheHandleOfAnEndedChildReapsItAtOnce)
{
    const TChildren Before = CountChildren();
    os::PROCESS_INFORMATION Info{};
    ASSERT_TRUE(StartChild({u"exit", u"4"}, Info));
    ASSERT_EQ(os::WaitForAny(&Info.hProcess, 1, kInfinite), 0u);
    // While the handle is open the ended child stays, with its exit code.
    EXPECT_EQ(CountChildren().Zombies, Before.Zombies + 1);
    Cardinal Code = 0;
    ASSERT_TRUE(os::GetExitCodeProcess(Info.hProcess, Code));
    EXPECT_EQ(Code, 4u);
    ASSERT_TRUE(CloseAndClear(Info.hProcess));
    const TChildren After = CountChildren();
    EXPECT_EQ(After.Total, Before.Total);
    EXPECT_EQ(After.Zombies, Before.Zombies);
}

TEST(ProcessReapingPosix, ChildIsReapedWhenItsLastHandleIsClosed)
{
    const TChildren Before = CountChildren();
    os::PROCESS_INFORMATION Info{};
    ASSERT_TRUE(StartChild({u"exit", u"0"}, Info));
    THandle Copy = 0;
    ASSERT_TRUE(os::DuplicateHandle(Info.hProcess, Copy, false, false));
    ASSERT_EQ(os::WaitForAny(&Info.hProcess, 1, kInfinite), 0u);
    ASSERT_TRUE(CloseAndClear(Info.hProcess));
    EXPECT_EQ(CountChildren().Zombies, Before.Zombies + 1) << "the copy keeps it";
    ASSERT_TRUE(CloseAndClear(Copy));
    EXPECT_EQ(CountChildren().Zombies, Before.Zombies);
    EXPECT_EQ(CountChildren().Total, Before.Total);
}

TEST(ProcessReapingPosix, OtherChildrenOfTheProgramAreLeftAlone)
{
    // A child the host program started itself is not collected by the layer.
    const pid_t Own = fork();
    ASSERT_GE(Own, 0);
    if (Own == 0)
        _exit(5);
    ASSERT_TRUE(StartUnwatched({u"exit", u"0"}));
    ASSERT_TRUE(StartUnwatched({u"exit", u"0"}));
    int Status = 0;
    ASSERT_EQ(waitpid(Own, &Status, 0), Own);
    EXPECT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 5);
}

TEST(ProcessReapingPosix, AForkedChildReapsItsOwnChildren)
{
    // The parent's reaper waits for a child of the parent when the fork comes.
    os::PROCESS_INFORMATION Info{};
    ASSERT_TRUE(StartChild({u"sleep"}, Info));
    const auto Sleeper = static_cast<pid_t>(Info.dwProcessId);
    ASSERT_TRUE(CloseAndClear(Info.hProcess));
    ASSERT_TRUE(testsupport::WaitUntil("the reaper's wait for the sleeper", ReaperPolls));
    testsupport::TForkedCopy Copy([] {
        // A child of its own, whose handle is closed while it runs.
        os::PROCESS_INFORMATION Own{};
        if (!StartChild({u"sleep"}, Own))
            return 10;
        const auto Pid = static_cast<pid_t>(Own.dwProcessId);
        if (!CloseAndClear(Own.hProcess) || kill(Pid, SIGKILL) != 0)
            return 11;
        return testsupport::WaitUntil("the forked child's child reaped", [] { return CountChildren().Total == 0; })
                   ? 0
                   : 12;
    });
    ASSERT_TRUE(Copy.Started());
    const int CopyEnd = Copy.Wait();
    kill(Sleeper, SIGKILL);
    EXPECT_NE(CopyEnd, 12) << "the forked child's own child was left a zombie";
    EXPECT_EQ(CopyEnd, 0) << testsupport::DescribeCopyEnd(CopyEnd);
}

}  // namespace
