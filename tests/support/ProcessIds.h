// Processes that are no children of the test (grandchildren of the test
// child), known by their ids. Each is opened while it certainly exists and
// then waited for and killed through what was opened: an id on its own may
// name another process once its own has ended (under Wine, where the test
// programs of a build running at once share one space of ids, within
// moments), and a kill by id could end a test program running beside.
#pragma once

#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include <platform/ProcessSnapshot.h>
#include <platform/Types.h>

#include "support/Wait.h"

using namespace cps;

namespace testsupport {

// What a process listing shows of process ProcessId now (a failure is
// recorded when it cannot be had).
os::TListedProcess ListingOf(Cardinal ProcessId);

class TProcessById {
public:
    // Opens process ProcessId; Opened() says whether it existed.
    explicit TProcessById(Cardinal ProcessId);
    ~TProcessById();
    TProcessById(const TProcessById&) = delete;
    TProcessById& operator=(const TProcessById&) = delete;
    TProcessById(TProcessById&& Other) noexcept;
    TProcessById& operator=(TProcessById&& Other) = delete;

    Cardinal Id() const { return FId; }
    bool Opened() const { return FHandle >= 0; }
    // Waits until the process has ended (an ended process that its parent has
    // not yet collected counts as ended); a failure at the deadline.
    [[nodiscard]] ::testing::AssertionResult WaitForEnd(std::chrono::milliseconds Timeout = kWaitLimit) const;
    bool Ended() const;
    // Kills it unless it has ended; for cleaning up after a test.
    void Kill() const;

private:
    bool EndsWithin(std::chrono::milliseconds Timeout) const;

    Cardinal FId;
    // A pidfd on Linux, a process handle on Windows; -1 when not opened.
    std::intptr_t FHandle;
};

}  // namespace testsupport
