// Manual-reset events and the wait for any of several handles.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <platform/Errors.h>
#include <platform/Handles.h>

#include "support/TestEvent.h"

using namespace cps;
using testsupport::TTestEvent;

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

TEST(EventsTest, AnEventStaysSetUntilItIsReset)
{
    TTestEvent Event;
    ASSERT_NE(Event.Handle(), 0u);
    const THandle Handle = Event.Handle();
    EXPECT_EQ(os::WaitForAny(&Handle, 1, 0), kWaitTimeout) << "created non-signalled";
    ASSERT_TRUE(os::SetEvent(Handle));
    EXPECT_EQ(os::WaitForAny(&Handle, 1, 0), 0u);
    EXPECT_EQ(os::WaitForAny(&Handle, 1, 0), 0u) << "manual reset: a wait does not consume it";
    ASSERT_TRUE(os::SetEvent(Handle));
    ASSERT_TRUE(os::ResetEvent(Handle));
    EXPECT_EQ(os::WaitForAny(&Handle, 1, 0), kWaitTimeout) << "one reset clears any number of sets";
    ASSERT_TRUE(os::ResetEvent(Handle)) << "resetting a clear event succeeds";
    EXPECT_EQ(os::WaitForAny(&Handle, 1, 0), kWaitTimeout);
}

TEST(EventsTest, ANewEventIsClearWhateverTheClosedOnesWere)
{
    // Closed events may be kept for reuse: one that was set, or is set at
    // its close, must never come back set; one never set comes back usable.
    for (int Round = 0; Round < 3; ++Round) {
        std::vector<THandle> Closed;
        for (int I = 0; I < 12; ++I) {
            const THandle Event = os::CreateManualResetEvent();
            ASSERT_NE(Event, 0u);
            if (I % 3 == 1) {
                ASSERT_TRUE(os::SetEvent(Event));
            }
            if (I % 3 == 2) {
                ASSERT_TRUE(os::SetEvent(Event));
                ASSERT_TRUE(os::ResetEvent(Event));
            }
            Closed.push_back(Event);
        }
        for (THandle& Event : Closed)
            ASSERT_TRUE(CloseAndClear(Event));
        TTestEvent Fresh[12];
        for (const TTestEvent& Event : Fresh) {
            ASSERT_NE(Event.Handle(), 0u);
            EXPECT_FALSE(Event.IsSet()) << "round " << Round;
        }
        Fresh[0].Set();
        EXPECT_TRUE(Fresh[0].IsSet());
        EXPECT_FALSE(Fresh[1].IsSet()) << "two live events share nothing";
    }
}

TEST(EventsTest, WaitReturnsTheLowestSignalledIndex)
{
    const struct {
        std::vector<int> Set;
        Cardinal Expected;
    } Cases[] = {
        {{0}, 0}, {{3}, 3}, {{2}, 2}, {{1, 3}, 1}, {{3, 2}, 2}, {{0, 1, 2, 3}, 0}, {{2, 3}, 2},
    };
    TTestEvent Events[4];
    THandle Handles[4];
    for (int I = 0; I < 4; ++I)
        Handles[I] = Events[I].Handle();
    for (const auto& Case : Cases) {
        for (const TTestEvent& Event : Events)
            Event.Reset();
        for (int Index : Case.Set)
            Events[Index].Set();
        EXPECT_EQ(os::WaitForAny(Handles, 4, 0), Case.Expected) << "set " << ::testing::PrintToString(Case.Set);
        EXPECT_EQ(os::WaitForAny(Handles, 4, kInfinite), Case.Expected);
    }
}

TEST(EventsTest, WaitWakesWhenAnotherThreadSetsAnEvent)
{
    TTestEvent Events[3];
    const THandle Handles[3] = {Events[0].Handle(), Events[1].Handle(), Events[2].Handle()};
    int Shared = 0;
    std::thread Setter([&] {
        Shared = 17;  // published by setting the event
        Events[2].Set();
    });
    const Cardinal Index = os::WaitForAny(Handles, 3);
    EXPECT_EQ(Index, 2u);
    EXPECT_EQ(Shared, 17);
    Setter.join();
}

TEST(EventsTest, WaitTimesOutAfterItsTime)
{
    TTestEvent Events[2];
    const THandle Handles[2] = {Events[0].Handle(), Events[1].Handle()};
    for (const Cardinal Milliseconds : {0u, 1u, 50u}) {
        const auto Start = TClock::now();
        EXPECT_EQ(os::WaitForAny(Handles, 2, Milliseconds), kWaitTimeout);
        const auto Waited = TClock::now() - Start;
        EXPECT_GE(Waited, std::chrono::milliseconds(Milliseconds)) << "ended early";
        EXPECT_LT(Waited, std::chrono::milliseconds(Milliseconds) + 5s);
    }
}

TEST(EventsTest, WaitFailsForBadArguments)
{
    TTestEvent Event;
    const THandle Good = Event.Handle();
    os::SetLastError(0);
    EXPECT_EQ(os::WaitForAny(&Good, 0, 0), kWaitFailed) << "no handles";
    EXPECT_NE(os::GetLastError(), 0u);

    const THandle WithBogus[2] = {Good, 0x00FFFFF0};
    os::SetLastError(0);
    EXPECT_EQ(os::WaitForAny(WithBogus, 2, 0), kWaitFailed) << "a handle that does not exist";
    EXPECT_NE(os::GetLastError(), 0u);

    os::SetLastError(0);
    EXPECT_FALSE(os::SetEvent(0x00FFFFF0));
    EXPECT_NE(os::GetLastError(), 0u);
    EXPECT_FALSE(os::ResetEvent(0x00FFFFF0));
}

}  // namespace
