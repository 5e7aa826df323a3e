// Process handles: waiting, the exit code, killing.
#include <gtest/gtest.h>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/ProcessSnapshot.h>
#include <platform/Text.h>

#include "process_test_expectations.h"
#include "support/ChildProcess.h"
#include "support/ChildTree.h"
#include "support/ProcessIds.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessExit, ExitCodeIsTheChildsAndStaysReadable)
{
    // Success, the smallest failure and the largest value that fits in eight bits are tried
    // everywhere; the expectations header adds further codes.
    std::vector<Cardinal> Codes = {0, 1, 255};
    Codes.insert(Codes.end(), process_test::kMoreExitCodes.begin(), process_test::kMoreExitCodes.end());
    for (const Cardinal Code : Codes) {
        SCOPED_TRACE(Code);
        TChildProcess Child({u"exit", Utf8ToString(std::to_string(Code))});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_EQ(Child.WaitForExit(), Code);
        // The handle is queried again after the wait, because collecting the exit code once must
        // not use it up.
        Cardinal Again = 0;
        ASSERT_TRUE(os::GetExitCodeProcess(Child.Info().hProcess, Again));
        EXPECT_EQ(Again, Code);
    }
}

TEST(ProcessExit, DuplicateHandleKeepsTheExitCodeAfterTheOriginalIsClosed)
{
    // As a watch thread does: its own copy, the owner closes the original.
    for (const bool EndsBeforeTheClose : {true, false}) {
        SCOPED_TRACE(EndsBeforeTheClose);
        TChildProcess Child({u"wait-stdin", u"42"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        THandle Original = Child.ExtractProcessHandle();
        THandle Copy = 0;
        ASSERT_TRUE(os::DuplicateHandle(Original, Copy, false, false));
        EXPECT_NE(Copy, Original) << "a duplicate is a handle of its own";
        if (EndsBeforeTheClose) {
            Child.CloseInput();
            ASSERT_EQ(os::WaitForAny(&Original, 1, kInfinite), 0u);
        }
        ASSERT_TRUE(CloseAndClear(Original));
        Child.CloseInput();
        ASSERT_EQ(os::WaitForAny(&Copy, 1, kInfinite), 0u);
        Cardinal Code = 0;
        EXPECT_TRUE(os::GetExitCodeProcess(Copy, Code));
        EXPECT_EQ(Code, 42u);
        EXPECT_TRUE(CloseAndClear(Copy));
    }
}

TEST(ProcessExit, StillActiveUntilTheChildEnds)
{
    TChildProcess Child({u"wait-stdin", u"7"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    Cardinal Code = 0;
    // The child cannot have ended yet, because it waits for its input to close, so the
    // still-active answer does not depend on timing.
    ASSERT_TRUE(os::GetExitCodeProcess(Child.Info().hProcess, Code));
    EXPECT_EQ(Code, os::kStillActive);
    const THandle Process = Child.Info().hProcess;
    // A timeout of 0 polls: the handle of a running process is not signalled. After CloseInput the
    // same wait returns index 0.
    EXPECT_EQ(os::WaitForAny(&Process, 1, 0), kWaitTimeout);
    Child.CloseInput();
    EXPECT_EQ(os::WaitForAny(&Process, 1, kInfinite), 0u);
    EXPECT_EQ(Child.WaitForExit(), 7u);
}

TEST(ProcessExit, CrashedChildReportsTheCrash)
{
    TChildProcess Child({u"crash"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    EXPECT_EQ(Child.WaitForExit(), process_test::kCrashExitCode);
}

TEST(ProcessKill, KilledChildReportsTheCodeGivenToTerminateProcess)
{
    // 0 must look like a normal success even though the child was killed. 300 does not fit the
    // eight bits of a POSIX exit status, so a shortened code, 300 - 256 = 44, would fail here.
    for (const Cardinal Code : {0u, 7u, 300u}) {
        SCOPED_TRACE(Code);
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_TRUE(os::TerminateProcess(Child.Info().hProcess, Code));
        EXPECT_EQ(Child.WaitForExit(), Code);
        // A second wait must give the same answer, not fail because the end was already collected.
        EXPECT_EQ(Child.WaitForExit(), Code);
    }
}

TEST(ProcessKill, ListedProcessIsOpenedByIdAloneAndKilled)
{
    // The tree kill's way for a descendant: by id, checked against the
    // listing, with a handle of its own, closed at once.
    TChildTree Tree;
    ASSERT_TRUE(Tree.Ready()) << Tree.Root().Output();
    THandle Kill = os::OpenListedProcessForTerminate(ListingOf(Tree.Member("a1").ProcessId));
    ASSERT_NE(Kill, 0u) << os::GetLastError();
    EXPECT_TRUE(os::TerminateProcess(Kill, 0));
    EXPECT_TRUE(CloseAndClear(Kill));
    EXPECT_TRUE(Tree.Process("a1").WaitForEnd());
    // Its ancestors live on.
    for (const char* Role : {"a", "b"})
        EXPECT_FALSE(Tree.Process(Role).Ended()) << Role;
    Cardinal Code = 0;
    ASSERT_TRUE(os::GetExitCodeProcess(Tree.Root().Info().hProcess, Code));
    EXPECT_EQ(Code, os::kStillActive);
}

TEST(ProcessKill, ListedProcessIsNotOpenedUnderAnotherIdentity)
{
    TChildProcess Child({u"sleep"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    const os::TListedProcess Now = ListingOf(Child.Info().dwProcessId);
    os::TListedProcess OtherParent = Now;
    ++OtherParent.ParentProcessId;
    os::TListedProcess OtherStart = Now;
    ++OtherStart.StartTime;
    for (const os::TListedProcess& Listed : {OtherParent, OtherStart}) {
        os::SetLastError(0);
        EXPECT_EQ(os::OpenListedProcessForTerminate(Listed), 0u);
        EXPECT_EQ(os::GetLastError(), kErrorProcessGone);
    }
    // Ids that cannot name one process (Linux: 0 and -1 name groups).
    for (const Cardinal Id : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(Id);
        os::SetLastError(0);
        EXPECT_EQ(os::OpenListedProcessForTerminate(os::TListedProcess{Id, Now.ParentProcessId, Now.StartTime}), 0u);
        EXPECT_NE(os::GetLastError(), 0u);
    }
    EXPECT_FALSE(Child.WaitForExit(std::chrono::milliseconds(0)));
}

}  // namespace
