#include "support/ProcessIds.h"

#include <string>
#include <vector>

namespace testsupport {

os::TListedProcess ListingOf(Cardinal ProcessId)
{
    os::TListedProcess Listed{ProcessId, 0, 0};
    std::vector<os::TProcessEntry> Snapshot;
    EXPECT_TRUE(os::SnapshotProcesses(Snapshot));
    for (const os::TProcessEntry& Entry : Snapshot) {
        if (Entry.ProcessId == ProcessId)
            Listed.ParentProcessId = Entry.ParentProcessId;
    }
    EXPECT_TRUE(os::GetProcessStartTime(ProcessId, Listed.StartTime)) << "process " << ProcessId;
    return Listed;
}

TProcessById::TProcessById(TProcessById&& Other) noexcept : FId(Other.FId), FHandle(Other.FHandle)
{
    Other.FHandle = -1;
}

::testing::AssertionResult TProcessById::WaitForEnd(std::chrono::milliseconds Timeout) const
{
    if (!Opened())
        return ::testing::AssertionFailure() << "process " << FId << " was not opened";
    if (EndsWithin(Timeout))
        return ::testing::AssertionSuccess();
    return WaitTimedOut("the end of process " + std::to_string(FId), Timeout);
}

bool TProcessById::Ended() const
{
    return Opened() && EndsWithin(std::chrono::milliseconds(0));
}

}  // namespace testsupport
