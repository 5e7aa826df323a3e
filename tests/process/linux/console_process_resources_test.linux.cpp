// Linux only for now: under Wine, inside a full suite run, these batches of
// runs hung for minutes (alone they pass in seconds), and until that is
// understood the suite does not count Windows handles.
// A component run many times in one process gives back every thread and
// handle (descriptor on Linux) each run took: runs to their end and runs
// abandoned while their child neither writes nor ends (StopWaiting and
// destroying the component wake the blocked reads).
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

// How one run ends.
enum class TRunKind {
    ToTheEnd,                  // the child writes a little and exits
    StopWaitingOnSilentChild,  // abandoned while its reads wait
    DestroyedWithSilentChild,  // the component is freed while its reads wait
};

std::string Name(TRunKind Kind)
{
    switch (Kind) {
    case TRunKind::ToTheEnd: return "ToTheEnd";
    case TRunKind::StopWaitingOnSilentChild: return "StopWaitingOnSilentChild";
    case TRunKind::DestroyedWithSilentChild: return "DestroyedWithSilentChild";
    }
    return "?";
}

void PrintTo(TRunKind Kind, std::ostream* Os) { *Os << Name(Kind); }

constexpr TRunKind kAllKinds[] = {TRunKind::ToTheEnd, TRunKind::StopWaitingOnSilentChild,
                                  TRunKind::DestroyedWithSilentChild};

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
        P.OnTerminate = [this](TObject*, Cardinal) { Ended = true; };
        switch (Kind) {
        case TRunKind::ToTheEnd:
            P.SetCommandLine(ChildCommandLine({u"lines", u"20", u"61", u"both"}));
            P.Run();
            ASSERT_TRUE(WaitUntil("the end of run " + std::to_string(Run), [this] { return Ended; }));
            break;
        case TRunKind::StopWaitingOnSilentChild:
        case TRunKind::DestroyedWithSilentChild:
            P.SetCommandLine(ChildCommandLine({u"sleep"}));
            P.Run();
            Children.emplace_back(P.ProcessInfo().dwProcessId);
            if (Kind == TRunKind::StopWaitingOnSilentChild)
                P.StopWaiting();
            else
                Process.reset();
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
    // Whether the current run has ended.
    bool Ended = false;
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
        if (BaseHandles == 0)
            return;  // no handle count here
        const bool Flat = WaitUntil("the handles of the runs closed",
                                    [&] { return OwnHandleCount() <= Reference + 1; },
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
