// What a host program that forks meets: the forked child makes events of its
// own (none of them is one the parent gets too), its message queue wakes
// only its own loop, and its threads run at the priority they ask for also
// where the user may not lower a nice value.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

#include "support/TestEvent.h"
#include "support/linux/ForkedCopy.h"

using namespace cps;

namespace {

using testsupport::DescribeCopyEnd;
using testsupport::TForkedCopy;
using testsupport::TTestEvent;

constexpr int kEvents = 12;

TEST(HostFork, EventsMadeAfterTheForkBelongToOneSide)
{
    // Events made, set and closed before the fork, as the workers of a run do.
    for (int I = 0; I < kEvents; ++I) {
        TTestEvent Event;
        Event.Set();
    }
    TForkedCopy Copy([] {
        for (int I = 0; I < kEvents; ++I) {
            const THandle Event = os::CreateManualResetEvent();
            if (Event == 0 || !os::SetEvent(Event))
                return 10;
        }
        return 0;
    });
    ASSERT_TRUE(Copy.Started());
    const int CopyEnd = Copy.Wait();
    ASSERT_EQ(CopyEnd, 0) << DescribeCopyEnd(CopyEnd);
    TTestEvent Parents[kEvents];
    for (const TTestEvent& Event : Parents)
        EXPECT_FALSE(Event.IsSet()) << "set by the forked child";
}

bool WakeHandleReadable()
{
    pollfd Wake{static_cast<int>(Application->WakeHandle()), POLLIN, 0};
    return poll(&Wake, 1, 0) == 1;
}

enum TQueueEnd { qeDone = 0, qeNoPipe = 10, qeNotWoken, qeNotDelivered };

TEST(HostFork, EachSideOfAForkIsWokenByItsOwnMessagesOnly)
{
    int Posted[2], Go[2];
    ASSERT_EQ(pipe2(Posted, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(Go, O_CLOEXEC), 0);
    int Handled = 0;
    const THandle Wnd = AllocateHWnd([&](TMessage&) { ++Handled; });
    Application->ProcessMessages();
    TForkedCopy Copy([&] {
        bool Delivered = false;
        const THandle Own = AllocateHWnd([&](TMessage&) { Delivered = true; });
        char Byte = 0;
        if (!os::PostWindowMessage(Own, kUserMessage, 0, 0) || write(Posted[1], &Byte, 1) != 1 ||
            read(Go[0], &Byte, 1) != 1)
            return int(qeNoPipe);
        // The parent has handled a message of its own meanwhile.
        if (!WakeHandleReadable())
            return int(qeNotWoken);
        Application->ProcessMessages();
        return Delivered ? int(qeDone) : int(qeNotDelivered);
    });
    ASSERT_TRUE(Copy.Started());
    char Byte = 0;
    ASSERT_EQ(read(Posted[0], &Byte, 1), 1);
    EXPECT_FALSE(WakeHandleReadable()) << "woken by the forked child's message";
    ASSERT_TRUE(os::PostWindowMessage(Wnd, kUserMessage, 0, 0));
    Application->ProcessMessages();
    EXPECT_EQ(Handled, 1);
    ASSERT_EQ(write(Go[1], &Byte, 1), 1);
    const int CopyEnd = Copy.Wait();
    EXPECT_NE(CopyEnd, qeNotWoken) << "the forked child's message waits, but its loop is not woken";
    EXPECT_EQ(CopyEnd, qeDone) << DescribeCopyEnd(CopyEnd);
    DeallocateHWnd(Wnd);
    for (const int Fd : {Posted[0], Posted[1], Go[0], Go[1]})
        close(Fd);
}

class TNiceProbe : public TThread {
public:
    std::atomic<int> Nice{1000};

protected:
    void Execute() override
    {
        errno = 0;
        const int Value = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        Nice = errno == 0 ? Value : 2000;
    }
};

// The nice value a thread of Priority ran at.
int NiceOfAThread(TThreadPriority Priority)
{
    TNiceProbe Probe;
    Probe.SetPriority(Priority);
    Probe.Start();
    Probe.WaitFor();
    return Probe.Nice.load();
}

enum TProbeEnd { peDone = 0, peSkipped = 77, peLowerNotNicer = 10, peNormalNotAtBase };

// Threads that ask for less niceness than the last thread of their pthread
// had, where the process may only make its threads nicer: each runs at what
// it asked for. Run as user nobody where the test may become it (as root);
// an ordinary user is unprivileged already.
TEST(ThreadPriority, ANormalThreadAfterALowerOneRunsAtNormalWithoutPrivileges)
{
    TForkedCopy Copy([] {
        setgroups(0, nullptr);
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            if (geteuid() == 0)
                return int(peSkipped);
        }
        errno = 0;
        const int Base = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (errno != 0 || Base >= 19)
            return int(peSkipped);
        for (int Pair = 0; Pair < 20; ++Pair) {
            if (NiceOfAThread(tpLower) != Base + 1)
                return int(peLowerNotNicer);
            if (NiceOfAThread(tpNormal) != Base)
                return int(peNormalNotAtBase);
        }
        return int(peDone);
    });
    ASSERT_TRUE(Copy.Started());
    const int CopyEnd = Copy.Wait();
    if (CopyEnd == peSkipped)
        GTEST_SKIP() << "cannot run unprivileged here (or the nice value is at its end already)";
    EXPECT_NE(CopyEnd, peLowerNotNicer) << "a tpLower thread did not run one step nicer";
    EXPECT_NE(CopyEnd, peNormalNotAtBase) << "a tpNormal thread did not run at its creator's nice value";
    EXPECT_EQ(CopyEnd, peDone) << DescribeCopyEnd(CopyEnd);
}

}  // namespace
