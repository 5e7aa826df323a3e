// Killing the component's child and its process tree, through the public API
// with the test child.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include <process/ProcessTermination.h>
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
        ASSERT_TRUE(WaitUntil("the tree's pid lines", [this] { return Ready; }));
        ASSERT_EQ(Members.size(), 4u);
        // Every member waits to be killed: their ids are theirs now.
        for (const auto& Member : Members) {
            ASSERT_TRUE(Opened.emplace(Member.first, testsupport::TProcessById(Member.second)).first->second.Opened())
                << Member.first;
        }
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
    std::map<std::string, Cardinal> Members;
    std::map<std::string, testsupport::TProcessById> Opened;
    bool Ready = false;
    std::vector<Cardinal> ExitCodes;
};

}  // namespace

TEST_F(ProcessTreeTest, TreeIsCollectedLevelByLevelAndKilledDeepestFirst)
{
    TProcessArray List;
    CollectProcessTree(Members["root"], List);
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
    TProcessArray List;
    CollectProcessTree(Members["a"], List);
    EXPECT_EQ(List, (TProcessArray{Members["a"], Members["a1"]}));
}
