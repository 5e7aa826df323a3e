// How tests wait: pump the main thread's messages until a condition holds,
// with a deadline. The condition is checked again at least every kWaitSlice,
// so one that no message announces (a counter set by another thread) is
// still seen at once. A wait is only a success if the condition held before
// its deadline; when the deadline passes the result is a failure that says
// what was waited for.
//     ASSERT_TRUE(WaitUntil("the child's exit code", [&] { return !ExitCodes.empty(); }));
#pragma once

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <platform/Application.h>

namespace testsupport {

using namespace std::chrono_literals;

// Three quarters of a test's time limit (set by the build, longer under an
// emulator or a sanitizer): far more than any single step of a test takes on
// a small loaded machine, yet short enough that a step that never happens
// fails with its description rather than being stopped by CTest.
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(CPS_TEST_TIME_LIMIT) * 3 / 4;
// The same for the tests that the build names as long (see tests/CMakeLists.txt).
constexpr std::chrono::milliseconds kLongWaitLimit = kWaitLimit * CPS_LONG_TEST_FACTOR;
constexpr std::chrono::milliseconds kWaitSlice = 5ms;

// Describes a wait that ran out.
::testing::AssertionResult WaitTimedOut(std::string_view What, std::chrono::milliseconds Timeout);

// Waits as WaitUntil below, in an event loop other than the application's
// message queue (a window application's): anything with
// HandleMessage(time_point), which handles what arrives until then.
template <class TLoop, class TPredicate>
[[nodiscard]] ::testing::AssertionResult WaitUntilIn(TLoop& Loop, std::string_view What, TPredicate Done,
                                                     std::chrono::milliseconds Timeout = kWaitLimit)
{
    using TClock = std::chrono::steady_clock;
    const auto Deadline = TClock::now() + Timeout;
    // Done() is asked only at moments before the deadline.
    for (auto Now = TClock::now(); Now < Deadline; Now = TClock::now()) {
        if (Done())
            return ::testing::AssertionSuccess();
        Loop.HandleMessage(std::min(Deadline, Now + kWaitSlice));
    }
    return WaitTimedOut(What, Timeout);
}

template <class TPredicate>
[[nodiscard]] ::testing::AssertionResult WaitUntil(std::string_view What, TPredicate Done,
                                                   std::chrono::milliseconds Timeout = kWaitLimit)
{
    return WaitUntilIn(*cps::Application, What, std::move(Done), Timeout);
}

// Handles the main thread's messages for Time, for a test that shows that
// nothing more happens.
void PumpMessagesFor(std::chrono::milliseconds Time);

}  // namespace testsupport
