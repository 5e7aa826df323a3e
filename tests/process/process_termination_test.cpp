// Killing the component's child and its process tree, through the public API
// with the test child.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/OwnedHandle.h>
#include <platform/Process.h>
#include <platform/ProcessControl.h>
#include <platform/ProcessSnapshot.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include <process/ProcessTermination.h>
#include "support/ChildProcess.h"
#include "support/ProcessIds.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using namespace std::chrono_literals;

namespace {

using testsupport::WaitUntil;

// A redirected component running the test child's process tree; the members'
// ids come from the "pid ROLE PID PARENTPID" lines it prints.
class ProcessTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        Process.SetOnRead([this](TObject*, const String& S, bool) { Collect(StringToUtf8(S)); });
        Process.OnTerminate = [this](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
        Process.SetCommandLine(testsupport::ChildCommandLine({u"tree"}));
        Process.Run();
        // A member that never got going leaves the root waiting for its line.
        ASSERT_TRUE(WaitUntil("the tree's pid lines", [this] { return Ready || !ExitCodes.empty(); }))
            << "lines so far: " << Seen;
        ASSERT_TRUE(Ready) << "the root ended with " << ExitCodes.front() << " after: " << Seen;
        ASSERT_EQ(Members.size(), 4u);
        // Every member waits to be killed: their ids are theirs now.
        for (const auto& Member : Members) {
            ASSERT_TRUE(Opened.emplace(Member.first, testsupport::TProcessById(Member.second)).first->second.Opened())
                << Member.first;
        }
        // What the component kills through: a hold on the watched root.
        Root.Reset(os::HoldChild(Process.ProcessInfo().hProcess));
        ASSERT_TRUE(Root);
    }

    void TearDown() override
    {
        for (const auto& Member : Opened)
            Member.second.Kill();
    }

    void Collect(const std::string& Line)
    {
        // Lines are published whole once their LF arrived; a partial one
        // comes again complete, so only complete-looking lines are taken.
        Seen += Line + "|";
        std::istringstream Words(Line);
        std::string Word, Role;
        Cardinal Id = 0;
        if (Words >> Word) {
            if (Word == "ready")
                Ready = true;
            else if (Word == "pid" && Words >> Role >> Id)
                Members[Role] = Id;
        }
    }

    TConsoleProcess Process{nullptr};
    TOwnedHandle Root;
    std::map<std::string, Cardinal> Members;
    std::map<std::string, testsupport::TProcessById> Opened;
    bool Ready = false;
    std::string Seen;  // every line published, for failure messages
    std::vector<Cardinal> ExitCodes;
};

}  // namespace

TEST_F(ProcessTreeTest, TerminateTreeKillsEveryMember)
{
    EXPECT_TRUE(Process.TerminateTree());
    for (const auto& Member : Opened)
        EXPECT_TRUE(Member.second.WaitForEnd()) << Member.first;
    // The watched root's end is reported as after a normal run, with 0.
    ASSERT_TRUE(WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_EQ(Process.State(), psReady);
}

TEST_F(ProcessTreeTest, TerminateKillsOnlyTheChild)
{
    Process.Terminate();
    EXPECT_TRUE(Opened.at("root").WaitForEnd());
    ASSERT_TRUE(WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    // Its descendants live on until the fixture kills them.
    for (const char* Role : {"a", "b", "a1"})
        EXPECT_FALSE(Opened.at(Role).Ended()) << Role;
}

// Descendants that end between the listing and the kill are gone, not
// failures: the child itself is killed all the same, every time. The rounds
// share one wait limit, so that a round that stalls fails here, naming its
// wait and its round, instead of the test running into CTest's limit.
TEST(ProcessTermination, TheChildIsKilledWhileItsDescendantsComeAndGo)
{
    using TClock = std::chrono::steady_clock;
    const TClock::time_point Deadline = TClock::now() + testsupport::kWaitLimit;
    const auto Left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()), 0ms);
    };
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    bool Churning = false;
    std::vector<Cardinal> ExitCodes;
    Process.SetOnRead([&](TObject*, const String& S, bool) { Churning = Churning || S == u"churning"; });
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    Process.SetCommandLine(testsupport::ChildCommandLine({u"churn"}));
    for (int Round = 0; Round < 10; ++Round) {
        SCOPED_TRACE(Round);
        Churning = false;
        ExitCodes.clear();
        Process.Run();
        ASSERT_TRUE(WaitUntil("the churn", [&] { return Churning || !ExitCodes.empty(); }, Left()));
        ASSERT_TRUE(ExitCodes.empty()) << "the child ended with " << ExitCodes.front();
        EXPECT_TRUE(Process.TerminateTree());
        ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }, Left()));
        EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    }
}

TEST(ProcessTermination, AnEndedUnwatchedChildIsNotRunningForAllThree)
{
    TConsoleProcess Process(nullptr);
    Process.SetWaitForTerminate(false);
    Process.SetCommandLine(testsupport::ChildCommandLine({u"exit", u"0"}));
    Process.Run();
    ASSERT_EQ(Process.State(), psRunning);
    testsupport::TProcessById Child(Process.ProcessInfo().dwProcessId);
    ASSERT_TRUE(!Child.Opened() || Child.WaitForEnd());

    EXPECT_FALSE(Process.CloseApplication(false));
    EXPECT_FALSE(Process.CloseApplication(true));
    try {
        Process.Terminate();
        ADD_FAILURE() << "no exception";
    } catch (const EOSError& E) {
        EXPECT_EQ(E.ErrorCode(), kErrorProcessGone) << StringToUtf8(E.Message());
    }
    EXPECT_TRUE(Process.TerminateTree()) << "nothing was left to kill";
    EXPECT_EQ(Process.State(), psRunning);
}

// A process the child left running when it ended is nobody's descendant any
// more: the child's job (Windows) or process group (Linux) still holds it.
TEST(ProcessTermination, TerminateTreeKillsWhatTheEndedChildLeftRunning)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCreationFlags(Process.CreationFlags() + TCPSFlags{cfNewProcGroup});
    Cardinal Left = 0;
    std::vector<Cardinal> ExitCodes;
    Process.SetOnRead([&](TObject*, const String& S, bool) {
        std::istringstream Words(StringToUtf8(S));
        std::string Word, Role;
        if (Words >> Word >> Role && Word == "pid" && Role == "left")
            Words >> Left;
    });
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    Process.SetCommandLine(testsupport::ChildCommandLine({u"leave", u"4"}));
    Process.Run();
    // Watched, the child's id stays its own after its end.
    const testsupport::TProcessById Child(Process.ProcessInfo().dwProcessId);
    ASSERT_TRUE(WaitUntil("the member's pid line", [&] { return Left != 0; }));
    const testsupport::TProcessById Member(Left);
    ASSERT_TRUE(Member.Opened());
    ASSERT_TRUE(!Child.Opened() || Child.WaitForEnd());
    EXPECT_TRUE(ExitCodes.empty()) << "the member holds the output open";

    EXPECT_TRUE(Process.TerminateTree());
    EXPECT_TRUE(Member.WaitForEnd());
    Member.Kill();
    // The run ends as the member's end breaks the pipe, with the child's code.
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{4});
}
