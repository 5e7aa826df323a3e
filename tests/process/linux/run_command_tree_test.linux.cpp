// RunAndCapture's time limit kills the child's whole process tree (Linux,
// where a process id is not handed out again within moments, so the members
// can be looked up by the ids they printed once the call has returned).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include <platform/Text.h>

#include <process/RunCommand.h>
#include "support/ProcessIds.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

namespace {

TEST(RunAndCaptureTreeTest, TheTimeLimitKillsTheWholeTree)
{
    TRunOptions Options;
    // Long enough for the tree to start on a loaded machine: a tree that did
    // not report itself in this time fails the test.
    Options.TimeLimit = testsupport::kWaitLimit / 4;
    const TRunResult Result = RunAndCapture({StringToUtf8(testsupport::ChildPath()), "tree"}, Options);
    EXPECT_TRUE(Result.TimedOut);
    ASSERT_NE(std::find(Result.OutputLines.begin(), Result.OutputLines.end(), "ready"), Result.OutputLines.end())
        << "the tree did not start within the time limit";
    int Members = 0;
    for (const std::string& Line : Result.OutputLines) {
        std::istringstream Fields(Line);
        std::string Word, Role;
        Cardinal Pid = 0;
        if (!(Fields >> Word >> Role >> Pid) || Word != "pid")
            continue;
        ++Members;
        SCOPED_TRACE(Role);
        const testsupport::TProcessById Member(Pid);
        if (Member.Opened()) {
            EXPECT_TRUE(Member.WaitForEnd());
        }
        Member.Kill();  // a survivor must not outlive the test
    }
    EXPECT_EQ(Members, 4);
}

}  // namespace
