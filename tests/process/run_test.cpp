// A run: its workers join as they start and each end they report is counted
// once, for that run only; the watch error lasts until taken or a new run.

#include <stdexcept>

#include "reader_test_owner.h"

using namespace cps;

namespace {

using namespace reader_test;

// The tag of the next end posted to Owner's window.
std::intptr_t NextEnd(TTestReaderOwner& Owner)
{
    const std::size_t Count = Owner.Ends.size();
    EXPECT_TRUE(WaitUntil("an end posted", [&] { return Owner.Ends.size() > Count; }));
    return Owner.Ends.empty() ? -1 : Owner.Ends.back();
}

TEST(Run, CountsEachEndOnceAndOnlyForItsOwnRun)
{
    TTestReaderOwner Owner;
    TRun Run(Owner);
    Run.Begin();
    const TRunToken First = Run.Join();
    const TRunToken Second = Run.Join();
    EXPECT_EQ(Run.Workers(), 2);
    EXPECT_NE(First, TRunToken());

    First.Finished();
    const std::intptr_t Tag = NextEnd(Owner);
    EXPECT_FALSE(Run.WorkerEnded(Tag)) << "one worker is left";
    EXPECT_EQ(Run.Workers(), 1);
    Second.Finished();
    EXPECT_TRUE(Run.WorkerEnded(NextEnd(Owner))) << "the last worker ends the run";
    EXPECT_EQ(Run.Workers(), 0);
    EXPECT_FALSE(Run.WorkerEnded(Tag)) << "an end counted already";

    // Ends of an earlier run and of one given up count for nothing.
    Run.Begin();
    const TRunToken Third = Run.Join();
    EXPECT_NE(Third, First);
    First.Finished();
    EXPECT_FALSE(Run.WorkerEnded(NextEnd(Owner)));
    EXPECT_EQ(Run.Workers(), 1);
    Run.Abandon();
    EXPECT_EQ(Run.Workers(), 0);
    Third.Finished();
    EXPECT_FALSE(Run.WorkerEnded(NextEnd(Owner)));

    // A token of no run reports nothing.
    const std::size_t Posted = Owner.Ends.size();
    TRunToken().Finished();
    Run.Begin();
    Run.Join().Finished();
    NextEnd(Owner);
    EXPECT_EQ(Owner.Ends.size(), Posted + 1);
}

TEST(Run, TheWatchErrorLastsUntilTakenOrANewRun)
{
    TTestReaderOwner Owner;
    TRun Run(Owner);
    Run.Begin();
    Run.SetWatchError(std::make_exception_ptr(std::runtime_error("wait failed")));
    EXPECT_TRUE(Run.TakeWatchError());
    EXPECT_FALSE(Run.TakeWatchError()) << "taken once";
    Run.SetWatchError(std::make_exception_ptr(std::runtime_error("wait failed")));
    Run.Abandon();
    Run.Begin();
    EXPECT_FALSE(Run.TakeWatchError()) << "a new run starts without it";
}

}  // namespace
