// The tests' own wait: it sees conditions that no message announces, handles
// messages while it waits, and never succeeds at its deadline.

#include <gtest/gtest.h>

#include <chrono>

#include <platform/Application.h>
#include <platform/Messages.h>

#include "support/Wait.h"

using namespace cps;
using testsupport::WaitUntil;

namespace {

using namespace std::chrono_literals;
using TClock = TApplication::TClock;

TEST(WaitTest, AConditionTrueOnlyFromTheDeadlineOnIsAFailureThatSaysWhatWasAwaited)
{
    const auto Deadline = TClock::now() + 50ms;
    const auto Result = WaitUntil("the deadline itself", [&] { return TClock::now() >= Deadline; }, 50ms);
    EXPECT_FALSE(Result);
    EXPECT_NE(std::string(Result.message()).find("the deadline itself"), std::string::npos) << Result.message();
}

TEST(WaitTest, AConditionIsCheckedAgainWhileNoMessageArrives)
{
    int Checks = 0;
    EXPECT_FALSE(WaitUntil("nothing", [&] { return ++Checks < 0; }, 200ms));
    // Waiting in slices of a few milliseconds: dozens of checks; waiting for a
    // message that never comes: one.
    EXPECT_GE(Checks, 4);
}

TEST(WaitTest, MessagesAreHandledWhileWaiting)
{
    bool Handled = false;
    const THandle Window = AllocateHWnd([&](TMessage&) { Handled = true; });
    ASSERT_TRUE(os::PostWindowMessage(Window, kUserMessage, 0, 0));
    EXPECT_TRUE(WaitUntil("the posted message", [&] { return Handled; }));
    DeallocateHWnd(Window);
}

}  // namespace
