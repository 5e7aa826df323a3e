// A component run many times in one process gives back every thread and
// handle (descriptor on Linux) each run took: runs to their end, runs
// abandoned during a flood or while a read waits on a child that has gone
// silent (StopWaiting and destroying the component wake the blocked reads),
// and runs restarted from inside OnRead.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <platform/Application.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/ProcessResources.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::ChildCommandLine;
using testsupport::OwnHandleCount;
using testsupport::OwnThreadCount;
using testsupport::TProcessById;
using testsupport::WaitUntil;

namespace {

constexpr int kRuns = 10;
constexpr int kBatches = 2;
// How long the handles of a batch may take to be closed before the next
// batch is run.
constexpr std::chrono::milliseconds kHandlesSettle{5000};
// A count of the handles asks the system about each one under Wine, so a
// wait for them recounts only this often.
constexpr std::chrono::milliseconds kRecountEvery{100};

// How one run ends.
enum class TRunKind {
    ToTheEnd,                  // the child writes a little and exits
    StopWaitingDuringFlood,    // abandoned once its output has begun
    StopWaitingOnSilentChild,  // abandoned while a read waits for a silent child
    DestroyedWithSilentChild,  // the component is freed while a read waits
    RestartedFromOnRead,       // StopWaiting and Run inside the first OnRead
};

std::string Name(TRunKind Kind)
{
    switch (Kind) {
    case TRunKind::ToTheEnd: return "ToTheEnd";
    case TRunKind::StopWaitingDuringFlood: return "StopWaitingDuringFlood";
    case TRunKind::StopWaitingOnSilentChild: return "StopWaitingOnSilentChild";
    case TRunKind::DestroyedWithSilentChild: return "DestroyedWithSilentChild";
    case TRunKind::RestartedFromOnRead: return "RestartedFromOnRead";
    }
    return "?";
}

void PrintTo(TRunKind Kind, std::ostream* Os) { *Os << Name(Kind); }

constexpr TRunKind kAllKinds[] = {TRunKind::ToTheEnd, TRunKind::StopWaitingDuringFlood,
                                  TRunKind::StopWaitingOnSilentChild, TRunKind::DestroyedWithSilentChild,
                                  TRunKind::RestartedFromOnRead};

class ConsoleProcessResourcesTest : public ::testing::TestWithParam<TRunKind> {
protected:
    void SetUp() override
    {
        // One run of each kind first, so that whatever the system or the
        // platform layer starts once for them (a reaper thread, the
        // notification window, the collecting of unwatched children) is part
        // of the counts taken after.
        for (const TRunKind Kind : kAllKinds) {
            RunOnce(Kind, Run % 2 == 1);
            ASSERT_FALSE(HasFatalFailure()) << "warm-up run " << Name(Kind);
        }
        EndChildren();
        // They may still include a worker that is about to end, so they are
        // upper bounds.
        BaseThreads = OwnThreadCount();
        BaseHandles = OwnHandleCount();
        ASSERT_GT(BaseThreads, 0u);
        ASSERT_GT(BaseHandles, 0u);
    }

    void TearDown() override
    {
        Process.reset();
        for (const TProcessById& Child : Children)
            Child.Kill();
    }

    void RunOnce(TRunKind Kind, bool SeparateError)
    {
        ++Run;
        if (Kind == TRunKind::DestroyedWithSilentChild || !Process)
            Process = std::make_unique<TConsoleProcess>(nullptr);
        TConsoleProcess& P = *Process;
        P.SetConsoleOptions(SeparateError ? TConsoleOptions{coOwnerData, coRedirect, coSeparateError}
                                          : TConsoleOptions{coOwnerData, coRedirect});
        Ended = false;
        Seen = false;
        Restarted = false;
        P.OnTerminate = [this](TObject*, Cardinal) { Ended = true; };
        P.SetOnRead([this, Kind, &P](TObject*, const String&, bool) {
            Seen = true;
            if (Kind != TRunKind::RestartedFromOnRead || Restarted)
                return;
            // Opened while it still runs: a flooding child cannot have ended.
            Children.emplace_back(P.ProcessInfo().dwProcessId);
            Restarted = true;
            P.StopWaiting();
            P.SetCommandLine(ChildCommandLine({u"lines", u"3", u"20", u"both"}));
            P.Run();
        });
        switch (Kind) {
        case TRunKind::ToTheEnd:
            P.SetCommandLine(ChildCommandLine({u"lines", u"20", u"61", u"both"}));
            P.Run();
            ASSERT_TRUE(WaitUntil("the end of run " + std::to_string(Run), [this] { return Ended; }));
            break;
        case TRunKind::StopWaitingDuringFlood:
            P.SetCommandLine(ChildCommandLine({u"lines", u"200000", u"61", u"both"}));
            P.Run();
            Children.emplace_back(P.ProcessInfo().dwProcessId);
            ASSERT_TRUE(WaitUntil("the flood of run " + std::to_string(Run), [this] { return Seen; }));
            P.StopWaiting();
            break;
        case TRunKind::StopWaitingOnSilentChild:
        case TRunKind::DestroyedWithSilentChild:
            // After its one line the child is silent: the read thread has been
            // through a read and waits in the next one.
            P.SetCommandLine(ChildCommandLine({u"sleep", u"ready"}));
            P.Run();
            Children.emplace_back(P.ProcessInfo().dwProcessId);
            ASSERT_TRUE(WaitUntil("the line of run " + std::to_string(Run), [this] { return Seen; }));
            if (Kind == TRunKind::StopWaitingOnSilentChild)
                P.StopWaiting();
            else
                Process.reset();
            break;
        case TRunKind::RestartedFromOnRead:
            P.SetCommandLine(ChildCommandLine({u"lines", u"200000", u"61", u"both"}));
            P.Run();
            ASSERT_TRUE(WaitUntil("the end of the restarted run " + std::to_string(Run), [this] { return Ended; }));
            ASSERT_TRUE(Restarted);
            break;
        }
    }

    // Ends the children the runs left behind and closes what the test holds
    // of them.
    void EndChildren()
    {
        for (const TProcessById& Child : Children) {
            Child.Kill();
            EXPECT_TRUE(Child.WaitForEnd());
        }
        Children.clear();
    }

    std::unique_ptr<TConsoleProcess> Process;
    int Run = 0;
    // What the current run has shown.
    bool Ended = false;
    bool Seen = false;
    bool Restarted = false;
    std::vector<TProcessById> Children;
    std::size_t BaseThreads = 0;
    std::size_t BaseHandles = 0;
};

// The threads of an abandoned run only have to return from their wakened
// waits: they are gone while the silent children still run. Its handles show
// as closed once the children have ended (until then the system may keep a
// reference to each for collecting it). One handle more than before is
// allowed: one the system opens once, late. The system and the C++ runtime
// also make a few objects once, on the first contention of a lock or
// condition, which the warm-up does not always meet: such a one spoils one
// batch of runs only, while a leak shows in every batch.
TEST_P(ConsoleProcessResourcesTest, RunsGiveBackTheirThreadsAndHandles)
{
    std::size_t Reference = BaseHandles;
    std::string Counts = std::to_string(BaseHandles);
    for (int Batch = 1; Batch <= kBatches; ++Batch) {
        for (int I = 0; I < kRuns; ++I) {
            RunOnce(GetParam(), I % 2 == 1);
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(WaitUntil("the threads of the runs to end", [&] { return OwnThreadCount() <= BaseThreads; }))
            << "threads " << BaseThreads << " -> " << OwnThreadCount() << " after " << Batch * kRuns << " runs";
        EndChildren();
        const bool Flat = WaitUntil("the handles of the runs closed",
                                    [&, LastCount = std::chrono::steady_clock::time_point()]() mutable {
                                        const auto Now = std::chrono::steady_clock::now();
                                        if (Now - LastCount < kRecountEvery)
                                            return false;
                                        LastCount = Now;
                                        return OwnHandleCount() <= Reference + 1;
                                    },
                                    Batch < kBatches ? kHandlesSettle : testsupport::kWaitLimit);
        Reference = OwnHandleCount();
        Counts += " -> " + std::to_string(Reference);
        if (Flat)
            return;
    }
    ADD_FAILURE() << "handles after the warm-up and each batch of " << kRuns << " runs: " << Counts;
}

INSTANTIATE_TEST_SUITE_P(Runs, ConsoleProcessResourcesTest, ::testing::ValuesIn(kAllKinds),
                         [](const ::testing::TestParamInfo<TRunKind>& Info) { return Name(Info.param); });

}  // namespace
