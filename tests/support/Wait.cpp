/*
 * Words the failure of a timed-out wait and runs the application's message handling for a fixed
 * time.
 */
#include "support/Wait.h"

namespace testsupport {

::testing::AssertionResult WaitTimedOut(std::string_view What, std::chrono::milliseconds Timeout)
{
    return ::testing::AssertionFailure() << "waited " << Timeout.count() << " ms in vain for " << What;
}

void PumpMessagesFor(std::chrono::milliseconds Time)
{
    const auto Deadline = cps::TApplication::TClock::now() + Time;
    // With a Time of zero or less, no message is handled.
    while (cps::TApplication::TClock::now() < Deadline)
        cps::Application->HandleMessage(Deadline);
}

}  // namespace testsupport
