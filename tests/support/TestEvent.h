// A manual-reset event owned by a test, for handing a moment from one thread
// to another. Waiting for it blocks the calling thread without handling
// messages, so it also serves a worker thread, and a main thread whose queued
// messages must stay queued; otherwise wait with WaitUntil and IsSet().
#pragma once

#include <chrono>
#include <string_view>

#include <gtest/gtest.h>

#include <platform/Handles.h>

#include "support/Wait.h"

namespace testsupport {

class TTestEvent {
public:
    TTestEvent() : FHandle(cps::os::CreateManualResetEvent()) {}
    ~TTestEvent() { cps::CloseAndClear(FHandle); }
    TTestEvent(const TTestEvent&) = delete;
    TTestEvent& operator=(const TTestEvent&) = delete;

    cps::THandle Handle() const { return FHandle; }
    void Set() const { cps::os::SetEvent(FHandle); }
    void Reset() const { cps::os::ResetEvent(FHandle); }
    bool IsSet() const { return cps::os::WaitForAny(&FHandle, 1, 0) == 0; }
    // Blocks until the event is set; a failure naming What when Timeout
    // passes first.
    [[nodiscard]] ::testing::AssertionResult Wait(std::string_view What,
                                                  std::chrono::milliseconds Timeout = kWaitLimit) const
    {
        if (cps::os::WaitForAny(&FHandle, 1, static_cast<cps::Cardinal>(Timeout.count())) == 0)
            return ::testing::AssertionSuccess();
        return WaitTimedOut(What, Timeout);
    }

private:
    cps::THandle FHandle;
};

}  // namespace testsupport
