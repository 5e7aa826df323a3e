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
#include "ProcessTreeKill.h"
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

// The ids of the tree below the process listed as Root.
std::vector<Cardinal> TreeIds(const os::TListedProcess& Root)
{
    TListedTree Tree;
    CollectProcessTree(Root, Tree);
    std::vector<Cardinal> Ids;
    for (const os::TListedProcess& Listed : Tree)
        Ids.push_back(Listed.ProcessId);
    return Ids;
}

}  // namespace

TEST_F(ProcessTreeTest, TreeIsCollectedLevelByLevelAndKilledDeepestFirst)
{
    os::TListedProcess Listed{};
    ASSERT_TRUE(os::GetChildListing(Root.Get(), Listed));
    const std::vector<Cardinal> List = TreeIds(Listed);
    ASSERT_EQ(List.size(), 4u);
    EXPECT_EQ(List[0], Members["root"]);
    const std::vector<Cardinal> Children{List[1], List[2]};
    EXPECT_NE(std::find(Children.begin(), Children.end(), Members["a"]), Children.end());
    EXPECT_NE(std::find(Children.begin(), Children.end(), Members["b"]), Children.end());
    EXPECT_EQ(List[3], Members["a1"]);

    Process.TerminateTree();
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
    EXPECT_EQ(TreeIds(testsupport::ListingOf(Members["a"])), (std::vector<Cardinal>{Members["a"], Members["a1"]}));
}

namespace {

// Whether the watched root is still alive: then it ends with the exit code a
// kill of our own gives it, not with the 0 of the tree kill.
void ExpectRootAlive(TConsoleProcess& Process, const std::vector<Cardinal>& ExitCodes)
{
    const TOwnedHandle Root(os::OpenListedProcessForTerminate(testsupport::ListingOf(Process.ProcessInfo().dwProcessId)));
    ASSERT_TRUE(Root);
    EXPECT_TRUE(os::TerminateProcess(Root.Get(), 55));
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{55}) << "the root was killed";
}

// Between listing and killing, member b's id goes to an unrelated process
// (a test child of this program), listed with what the listing saw.
// ProcessThatCannotBeLookedAt: listed without a start time, as one whose
// start time could not be read.
enum class TListedAs { ParentOfTheListing, StartTimeOfTheListing, ProcessThatCannotBeLookedAt, Itself };

struct TReuseCase {
    const char* Name;
    TListedAs ListedAs;
    bool Killed;  // whether the unrelated process may be killed
};

void PrintTo(const TReuseCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ProcessTreeReuseTest : public ProcessTreeTest, public ::testing::WithParamInterface<TReuseCase> {};

TEST_P(ProcessTreeReuseTest, AProcessThatTookAListedIdIsNotKilled)
{
    const TReuseCase& Case = GetParam();
    testsupport::TChildProcess Unrelated({u"sleep"});
    ASSERT_TRUE(Unrelated.Started());
    const os::TListedProcess Now = testsupport::ListingOf(Unrelated.Info().dwProcessId);

    TTreeKillSteps Steps;
    bool Swapped = false;
    Steps.Listed = [&](TListedTree& Tree) {
        for (os::TListedProcess& Listed : Tree) {
            if (Listed.ProcessId != Members["b"])
                continue;
            Listed.ProcessId = Now.ProcessId;
            if (Case.ListedAs == TListedAs::StartTimeOfTheListing) {
                Listed.ParentProcessId = Now.ParentProcessId;  // only the start time tells
                // Start times count clock ticks (10 ms on Linux): b and the
                // unrelated child may share one, and then nothing tells them
                // apart. Listed as started a tick earlier, it is surely other.
                if (Listed.StartTime == Now.StartTime)
                    --Listed.StartTime;
            }
            else if (Case.ListedAs == TListedAs::ParentOfTheListing)
                Listed.StartTime = Now.StartTime;  // only the parent tells
            else if (Case.ListedAs == TListedAs::ProcessThatCannotBeLookedAt)
                Listed = os::TListedProcess{Now.ProcessId, Now.ParentProcessId, 0};
            else
                Listed = Now;
            Swapped = true;
        }
    };
    EXPECT_EQ(KillProcessTree(Root.Get(), Steps), Case.Killed);
    ASSERT_TRUE(Swapped);

    // Killed by the tree kill, it ended with 0; alive, it ends with 77 now.
    os::TerminateProcess(Unrelated.Info().hProcess, 77);
    EXPECT_EQ(Unrelated.WaitForExit(), Case.Killed ? 0u : 77u);
    if (Case.Killed) {
        ASSERT_TRUE(WaitUntil("OnTerminate", [this] { return !ExitCodes.empty(); }));
        EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    } else {
        // Killing stopped there: the root lives.
        ExpectRootAlive(Process, ExitCodes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ProcessTreeReuseTest,
    ::testing::Values(TReuseCase{"OtherParent", TListedAs::ParentOfTheListing, false},
                      TReuseCase{"OtherStartTime", TListedAs::StartTimeOfTheListing, false},
                      TReuseCase{"CannotBeLookedAt", TListedAs::ProcessThatCannotBeLookedAt, false},
                      TReuseCase{"SameProcessIsKilled", TListedAs::Itself, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProcessTreeTest, WhenKillingADescendantFailsItsAncestorsStayAlive)
{
    std::vector<Cardinal> Tried;
    TTreeKillSteps Steps;
    Steps.Kill = [&](const os::TListedProcess& Listed) {
        Tried.push_back(Listed.ProcessId);
        return Listed.ProcessId != Members["a"] && KillListedProcess(Listed);
    };
    EXPECT_FALSE(KillProcessTree(Root.Get(), Steps));
    // The deepest first; nothing after the failing one, so never the root.
    ASSERT_FALSE(Tried.empty());
    EXPECT_EQ(Tried.front(), Members["a1"]);
    EXPECT_EQ(Tried.back(), Members["a"]);
    EXPECT_EQ(std::count(Tried.begin(), Tried.end(), Members["root"]), 0);
    EXPECT_TRUE(Opened.at("a1").WaitForEnd());
    ExpectRootAlive(Process, ExitCodes);
}

TEST_F(ProcessTreeTest, ADescendantThatCannotBeLookedAtIsLeftAloneAndFailsTheKill)
{
    TTreeKillSteps Steps;
    Steps.StartTime = [&](Cardinal ProcessId, std::uint64_t& StartTime) {
        if (ProcessId != Members["a"])
            return os::GetProcessStartTime(ProcessId, StartTime);
        os::SetLastError(kErrorProcessGone + 1);  // any error but the one of a process that is gone
        return false;
    };
    TListedTree Tree;
    Steps.Listed = [&Tree](TListedTree& Listed) { Tree = Listed; };
    EXPECT_FALSE(KillProcessTree(Root.Get(), Steps));
    // Listed without a start time, and nothing below it.
    const auto A = std::find_if(Tree.begin(), Tree.end(), [&](const auto& P) { return P.ProcessId == Members["a"]; });
    ASSERT_NE(A, Tree.end());
    EXPECT_EQ(A->StartTime, 0u);
    EXPECT_EQ(std::count_if(Tree.begin(), Tree.end(), [&](const auto& P) { return P.ProcessId == Members["a1"]; }), 0);
    for (const char* Role : {"a", "a1"})
        EXPECT_FALSE(Opened.at(Role).Ended()) << Role;
    ExpectRootAlive(Process, ExitCodes);
}

}  // namespace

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
    EXPECT_NO_THROW(Process.TerminateTree());
    EXPECT_EQ(Process.State(), psRunning);
}
