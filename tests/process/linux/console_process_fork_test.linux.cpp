// A host program that forks after using the component can use it in the
// forked child, while the parent goes on with its own runs: the child starts
// worker threads of its own, makes events of its own, and nothing one side
// does to its runs reaches the other's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <platform/Application.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"
#include "support/linux/ForkedCopy.h"

using namespace cps;

namespace {

using testsupport::ChildCommandLine;
using testsupport::TForkedCopy;
using testsupport::WaitUntil;

// A component on pipes and what its runs have shown.
struct TWatched {
    TWatched()
    {
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        Process.OnTerminate = [this](TObject*, Cardinal Code) {
            Ended = true;
            ExitCode = Code;
        };
        Process.SetOnRead([this](TObject*, const String&, bool) { Seen = true; });
    }
    void Run(const std::vector<String>& Arguments)
    {
        Ended = Seen = false;
        Process.SetCommandLine(ChildCommandLine(Arguments));
        Process.Run();
    }
    TConsoleProcess Process{nullptr};
    bool Ended = false;
    bool Seen = false;
    Cardinal ExitCode = 0;
};

// ThreadSanitizer may end the copy itself, with its exit code: it has no
// support for threads started in a child forked from a process with threads
// (die_after_fork=0, tests/CMakeLists.txt). The runtime used here keeps the
// parent's threads recorded as running in the copy, and when the C library
// gives a thread the copy starts the id of one of those (their memory is free
// in the copy), it reports "dup thread with used id" and exits. The copy's
// steps are checked in the other builds; the parent's are checked in all.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
constexpr int kThreadSanitizerExit = 66;

// What the forked copy does. In the copy nothing GoogleTest records counts:
// each step that fails ends it with its own code.
enum TCopyEnd { ceDone = 0, ceNoGo = 10, ceNoLine, ceNoEnd, ceWrongCode };

int AbandonARunThenRunOneToItsEnd(int GoFd, int DoneFd)
{
    char Byte = 0;
    if (read(GoFd, &Byte, 1) != 1)
        return ceNoGo;
    TWatched Copy;
    // Abandoned: its workers are told to stop through their events.
    Copy.Run({u"sleep", u"ready"});
    if (!WaitUntil("the line of the abandoned run", [&] { return Copy.Seen; }))
        return ceNoLine;
    const pid_t Sleeper = static_cast<pid_t>(Copy.Process.ProcessInfo().dwProcessId);
    Copy.Process.StopWaiting();
    kill(Sleeper, SIGKILL);
    if (write(DoneFd, &Byte, 1) != 1)
        return ceNoGo;
    Copy.Run({u"exit", u"5"});
    if (!WaitUntil("the end of the copy's run", [&] { return Copy.Ended; }))
        return ceNoEnd;
    return Copy.ExitCode == 5 ? ceDone : ceWrongCode;
}

TEST(ConsoleProcessFork, ForkedChildRunsTheComponentBesideTheParent)
{
    // A run that lasts until the parent ends its input.
    TWatched Parent;
    Parent.Run({u"wait-stdin", u"6"});
    // A run to its end just before the fork leaves its threads and events
    // to the parent's next runs.
    TWatched Short;
    Short.Run({u"exit", u"3"});
    ASSERT_TRUE(WaitUntil("the end of the short run", [&] { return Short.Ended; }));
    EXPECT_EQ(Short.ExitCode, 3u);

    int Go[2], Done[2];
    ASSERT_EQ(pipe2(Go, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(Done, O_CLOEXEC | O_NONBLOCK), 0);
    TForkedCopy Copy([&] { return AbandonARunThenRunOneToItsEnd(Go[0], Done[1]); });
    ASSERT_TRUE(Copy.Started());
    close(Go[0]);
    close(Done[1]);
    char Byte = 1;
    ASSERT_EQ(write(Go[1], &Byte, 1), 1);
    // 1: the copy abandoned its run; 0: it ended without saying so.
    ssize_t Told = -1;
    EXPECT_TRUE(WaitUntil("the forked child to abandon its run or end",
                          [&] { return (Told = read(Done[0], &Byte, 1)) >= 0; }));
    const int CopyEnd = Copy.Wait();
    if (!kThreadSanitizer || CopyEnd != kThreadSanitizerExit) {
        EXPECT_EQ(Told, 1) << testsupport::DescribeCopyEnd(CopyEnd);
        EXPECT_EQ(CopyEnd, ceDone) << testsupport::DescribeCopyEnd(CopyEnd);
    }
    close(Go[1]);
    close(Done[0]);

    // The child's stop requests did not reach the parent's workers: its run
    // goes on until its input ends, and ends with its child's exit code.
    EXPECT_FALSE(Parent.Ended) << "exit code " << Parent.ExitCode;
    ASSERT_TRUE(Parent.Process.EndOfInput());
    ASSERT_TRUE(WaitUntil("the end of the parent's run", [&] { return Parent.Ended; }));
    EXPECT_EQ(Parent.ExitCode, 6u);
}

}  // namespace
