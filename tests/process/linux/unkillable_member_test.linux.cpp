// A member of the tree that this program may not kill does not spare the
// others: TerminateTree kills every other member and the child itself, and
// says that not everything is gone. The test runs as root: the tree's members
// give up root's rights, all but one, and the main thread, which makes the
// kill, gives them up for the call (its own credentials only, not the
// process's: the component's threads keep theirs).
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

// The calling thread runs as user 65534 while it lives, with root's rights
// kept aside (the saved user id) to take back at its end.
class TThreadWithoutRights {
public:
    TThreadWithoutRights() { FSet = syscall(SYS_setresuid, 65534, 65534, 0) == 0; }
    ~TThreadWithoutRights()
    {
        if (FSet)
            syscall(SYS_setresuid, 0, 0, 0);
    }
    TThreadWithoutRights(const TThreadWithoutRights&) = delete;
    TThreadWithoutRights& operator=(const TThreadWithoutRights&) = delete;
    bool Set() const { return FSet; }

private:
    bool FSet = false;
};

TEST(UnkillableMember, TheOtherMembersAndTheChildAreKilledAndTheKillSaysSo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a member that may not be killed";
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    std::map<std::string, Cardinal> Members;
    bool Ready = false;
    std::vector<Cardinal> ExitCodes;
    Process.SetOnRead([&](TObject*, const String& S, bool) {
        std::istringstream Words(StringToUtf8(S));
        std::string Word, Role;
        Cardinal Id = 0;
        if (Words >> Word && Word == "ready")
            Ready = true;
        else if (Word == "pid" && Words >> Role >> Id)
            Members[Role] = Id;
    });
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    // Member a keeps root's rights.
    Process.SetCommandLine(testsupport::ChildCommandLine({u"tree", u"keep", u"a"}));
    Process.Run();
    ASSERT_TRUE(WaitUntil("the tree", [&] { return Ready || !ExitCodes.empty(); }));
    ASSERT_TRUE(Ready);
    std::map<std::string, testsupport::TProcessById> Opened;
    for (const auto& [Role, Id] : Members)
        ASSERT_TRUE(Opened.emplace(Role, testsupport::TProcessById(Id)).first->second.Opened()) << Role;
    ASSERT_EQ(Opened.size(), 4u);

    {
        const TThreadWithoutRights Unprivileged;
        ASSERT_TRUE(Unprivileged.Set()) << errno;
        EXPECT_FALSE(Process.TerminateTree());
    }
    for (const char* Role : {"a1", "b", "root"})
        EXPECT_TRUE(Opened.at(Role).WaitForEnd()) << Role;
    EXPECT_FALSE(Opened.at("a").Ended());
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    for (const auto& Member : Opened)
        Member.second.Kill();
}

}  // namespace
